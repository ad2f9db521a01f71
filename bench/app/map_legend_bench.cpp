// GUI-thread costs of the map legend on a network of 100,000 junctions and 100,000 pipes with
// hydraulic and water-age results: all three legends updated (ranges included) after a unit
// change, the water-age legends after a step change, and one paint of a ramp.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/entity_map_legend_dock.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/map_symbology_ramp_widget.h>
#include <velto/units/unit_profile_manager.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"
#include "junction_pipe_bench_network.h"

#include <memory>

namespace {

using namespace velto::app;
using namespace velto::simulation;

constexpr int count = 100'000;

struct Legend {
  std::unique_ptr<HydraulicData> data = std::make_unique<HydraulicData>();
  std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
  EntityMapLegendDock* dock = nullptr;

  Legend() {
    QCoreApplication::processEvents();
    const velto::model::NetworkHydraulic net = junctionPipeBenchNetwork(count);
    data->replaceNetworkHydraulic(net, {});
    HydraulicSimulationResultTimeline hydraulics;
    hydraulics.validity = HydraulicSimulationResultValidity::Valid;
    WaterQualitySimulationResultTimeline age;
    age.analysis_type = WaterQualityAnalysisType::WaterAge;
    age.validity = WaterQualitySimulationResultValidity::Complete;
    for (int step = 0; step < 2; ++step) {
      const HydraulicSimulationResult result = junctionPipeBenchStep(net, step);
      WaterQualitySimulationResult quality;
      quality.time_s = step * 3600;
      for (int i = 0; i < count; ++i) {
        quality.junctions.append({QString(), result.junctions[i].uuid, 0.0, 0.5 * step + i % 48, 0.0, 0.0});
        quality.pipes.append({QString(), result.pipes[i].uuid, 0.0, 0.5 * step + i % 36, 0.0});
      }
      hydraulics.results.append(result);
      age.results.append(quality);
    }
    data->setSimulationResultTimeline(hydraulics);
    data->setWaterQualitySimulationResultTimelines({age});
    window->resize(900, 700);
    dock = new EntityMapLegendDock(data.get(), window.get());
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    window->show();
    dock->setMapMonitorActive(true);
    QCoreApplication::processEvents();
    if (!data->hasSimulationResults() || !data->hasWaterQualitySimulationResults()) {
      qFatal("the benchmark network has no usable results");
    }
  }
};

void allThreeLegendsAfterAUnitChange(benchmark::State& state) {
  Legend legend;
  legend.dock->showMapLegendNode(VisualNode::Pressure);
  legend.dock->showMapLegendLink(VisualLink::FlowRate);
  legend.dock->showMapLegendHeatmap(VisualHeatmap::WaterAge);
  QCoreApplication::processEvents();
  velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  for (auto _ : state) {
    ++context.revision;
    context.callListeners();
  }
  benchmark::DoNotOptimize(legend.dock->rampLink()->rangeMaximum);
}
BENCHMARK(allThreeLegendsAfterAUnitChange)->Unit(benchmark::kMillisecond);

void waterAgeLegendsAfterAStepChange(benchmark::State& state) {
  Legend legend;
  legend.dock->showMapLegendNode(VisualNode::WaterAge);
  legend.dock->showMapLegendLink(VisualLink::WaterAge);
  QCoreApplication::processEvents();
  int step = 0;
  for (auto _ : state) {
    step = 1 - step;
    if (!legend.data->setCurrentSimulationResultIndex(step)) {
      state.SkipWithError("no step to switch to");
      break;
    }
  }
  benchmark::DoNotOptimize(legend.dock->rampNode()->rangeMaximum);
}
BENCHMARK(waterAgeLegendsAfterAStepChange)->Unit(benchmark::kMillisecond);

void onePaintOfARamp(benchmark::State& state) {
  GroupBoxCollapsible box;
  MapSymbologyRampWidget ramp(nullptr, &box, "Node", "Node Legend");
  ramp.resize(360, 54);
  ramp.rangeMinimum = 0.0;
  ramp.rangeMaximum = 87.25;
  ramp.palette = velto::app::NetworkSymbologyPalette::CoolWarm;
  QImage image(360, 54, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    ramp.render(&image);
  }
}
BENCHMARK(onePaintOfARamp)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
