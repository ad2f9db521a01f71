// GUI-thread costs of the shared numeric editors and the popup menu: one unit box refreshed
// for new units, a profile switch that refreshes 500 bound boxes through the context's
// listeners, and a popup menu of 100 actions built and opened.

#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/app/widgets/wasm_popup_menu.h>

#include <QApplication>
#include <QJsonObject>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <memory>
#include <vector>

namespace {

using velto::app::UnitNumericSpinBox;
using velto::app::WasmPopupMenu;

std::unique_ptr<UnitNumericSpinBox> lengthBox(QWidget* parent, double& model) {
  return std::make_unique<UnitNumericSpinBox>([&model] { return std::optional<double>(model); },
                                              [&model](double v) {
                                                model = v;
                                                return true;
                                              },
                                              "length", "m", -10000.0, 10000.0, 0.1, 3, parent);
}

void refreshUnitsOfOneBox(benchmark::State& state) {
  velto::units::UnitPresentationContext context;
  context.units = QJsonObject{{"length", "ft"}};
  double model = 12.5;
  const auto box = lengthBox(nullptr, model);
  for (auto _ : state) {
    benchmark::DoNotOptimize(box->refreshUnits(context));
    model += 0.1;
  }
}
BENCHMARK(refreshUnitsOfOneBox)->Unit(benchmark::kMicrosecond);

void profileSwitchOf500Boxes(benchmark::State& state) {
  velto::units::UnitPresentationContext context;
  context.units = QJsonObject{{"length", "m"}};
  QWidget page;
  double model = 12.5;
  std::vector<std::unique_ptr<UnitNumericSpinBox>> boxes;
  for (int i = 0; i < 500; ++i) {
    boxes.push_back(lengthBox(&page, model));
    UnitNumericSpinBox* box = boxes.back().get();
    context.subscribe(box, [box, &context](std::uint64_t) { box->refreshUnits(context); });
  }
  bool feet = false;
  for (auto _ : state) {
    feet = !feet;
    context.units = QJsonObject{{"length", feet ? "ft" : "m"}};
    ++context.revision;
    context.callListeners();
  }
}
BENCHMARK(profileSwitchOf500Boxes)->Unit(benchmark::kMillisecond);

void popupMenuOf100Actions(benchmark::State& state) {
  QWidget window;
  window.resize(1200, 900);
  window.show();
  for (auto _ : state) {
    WasmPopupMenu menu(&window);
    for (int i = 0; i < 100; ++i) {
      menu.addAction(QStringLiteral("Action %1").arg(i));
    }
    menu.popup(window.mapToGlobal(QPoint(100, 100)));
    benchmark::DoNotOptimize(menu.isPopupVisible());
  }
}
BENCHMARK(popupMenuOf100Actions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
