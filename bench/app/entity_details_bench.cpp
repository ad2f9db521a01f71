// GUI-thread costs of the entity inspector: a junction inspector built, bound, filled and shown
// by the dock, and a selection swap; on 100,000 junctions with a 100-step timeline and 10,000
// diagnostics, a time-step change with an inspector open, its diagnostics groups and a unit
// profile switch; the demands editor of a junction with 1,000 categories opened, and the
// coalesced refresh after one keystroke in it.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_junction.h>
#include <velto/units/unit_profile_manager.h>

#include <QApplication>
#include <QMainWindow>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <memory>

namespace {

using namespace velto::app;
using namespace velto::simulation;

// Builds a repeatable id, so any junction can be addressed by index without a lookup: numbered(1,
// 7) is 00000007-0001-0000-0000-000000000001. The final 1 keeps the id from being null even for
// number 0 and kind 0.
QUuid numbered(quint32 kind, quint32 number) {
  return QUuid(number, quint16(kind), 0, 0, 0, 0, 0, 0, 0, 0, 1);
}

// Lays the junctions out in rows of 300. Junction 301 lands in column 1 of row 1, at 8.0001,
// 47.0001, with elevation 400 + 301 % 97 = 410. Extra demand categories go to the last junction
// only, so `junctions` must be at least 1 when `categories` is above 1.
velto::model::NetworkHydraulic network(int junctions, int categories) {
  velto::model::NetworkHydraulic net;
  net.nodes_junctions.reserve(junctions);
  for (int i = 0; i < junctions; ++i) {
    velto::model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i);
    junction.uuid = numbered(1, quint32(i));
    junction.coordinate_wgs84 = {8.0 + (i % 300) * 0.0001, 47.0 + (i / 300) * 0.0001, std::nullopt};
    junction.elevation_m = 400.0 + i % 97;
    junction.demands = {velto::model::HydraulicDemand{QStringLiteral("Domestic"), 1.5, {}, {}, {}, {}}};
    net.nodes_junctions.append(junction);
  }
  // Starts at 1 because "Domestic" already holds index 0. Category C<i> therefore sits at index i,
  // and 1000 categories end with C999 at index 999.
  for (int i = 1; i < categories; ++i) {
    net.nodes_junctions.last().demands.append({QStringLiteral("C%1").arg(i), 0.1 * i, {}, {}, {}, {}});
  }
  return net;
}

// A shown main window with the dock in it, over its own data. Members are destroyed in reverse
// order, so the window, and the dock it owns as parent, go before the data they point to.
struct Shown {
  std::unique_ptr<HydraulicData> data = std::make_unique<HydraulicData>();
  std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
  EntityInspectorDock* dock = nullptr;

  Shown(int junctions, int categories) {
    // Handles events already pending before the network is put in, so they do not run later
    // against it.
    QCoreApplication::processEvents();
    data->replaceNetworkHydraulic(network(junctions, categories), {});
    window->resize(1000, 800);
    dock = new EntityInspectorDock(data.get(), window.get());
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    window->show();
    QCoreApplication::processEvents();
  }

  void select(int junction) {
    data->setSelectedUuid(InfrastructureEntity::Junction, numbered(1, quint32(junction)));
    QCoreApplication::processEvents();
    // processEvents alone does not deliver deferred deletions here, as no event loop is running.
    // Without this line, widgets released with deleteLater would pile up from one selection to the
    // next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

void junctionInspectorBuiltBoundFilledAndShown(benchmark::State& state) {
  Shown shown(100, 1);
  for (auto _ : state) {
    shown.dock->showEntityJunction(*shown.data->junction(numbered(1, 7)));
    QCoreApplication::processEvents();
    // Teardown is not timed. Clearing and deleting the inspector here makes each pass build a new
    // one instead of reusing the last.
    state.PauseTiming();
    shown.dock->clearEntity();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(junctionInspectorBuiltBoundFilledAndShown)->Unit(benchmark::kMillisecond);

void selectionSwap(benchmark::State& state) {
  Shown shown(100, 1);
  int junction = 0;
  for (auto _ : state) {
    // Steps before selecting, so the first pass picks junction 1 and 99 wraps to 0; no pass
    // selects the junction chosen just before it. Deleting what the swap released is part of the
    // timed cost.
    junction = (junction + 1) % 100;
    shown.select(junction);
  }
}
BENCHMARK(selectionSwap)->Unit(benchmark::kMillisecond);

// 100,000 junctions, 100 steps (sharing one record list, so the memory stays small) and 10,000
// diagnostics, with the last junction's inspector open on its results tab.
struct Large {
  static constexpr int junctions = 100'000;
  Shown shown{junctions, 1};
  EntityInspectorWidget* inspector = nullptr;

  Large() {
    HydraulicSimulationResultTimeline timeline;
    timeline.validity = HydraulicSimulationResultValidity::Valid;
    QList<HydraulicSimulationResultNodeJunction> records;
    records.reserve(junctions);
    for (int i = 0; i < junctions; ++i) {
      HydraulicSimulationResultNodeJunction record;
      record.uuid = numbered(1, quint32(i));
      record.head_m = 400.0 + i % 50;
      record.pressure_m = 30.0 + i % 20;
      records.append(record);
    }
    for (int step = 0; step < 100; ++step) {
      HydraulicSimulationResult result;
      // Steps are 900 s apart, so the timeline runs from 0 to 89,100 s.
      result.time_s = step * 900;
      // QList is implicitly shared: the assignment copies no records as long as neither list is
      // modified.
      result.junctions = records;
      timeline.results.append(result);
    }
    for (int i = 0; i < 10'000; ++i) {
      HydraulicSimulationDiagnostic diagnostic;
      diagnostic.severity = HydraulicSimulationDiagnosticSeverity(1 + i % 3);
      // Spreads the diagnostics over the last 4,000 junctions. The selected last junction gets i =
      // 0, 4000 and 8000, whose severities come out as 1, 2 and 3, so it has one of each.
      diagnostic.entity_uuid = numbered(1, quint32(junctions - 1 - i % 4000));
      diagnostic.message = QStringLiteral("Negative pressure at node %1").arg(i);
      diagnostic.backend = QStringLiteral("EPANET");
      diagnostic.backend_code = 6;
      timeline.diagnostics.append(diagnostic);
    }
    shown.data->setSimulationResultTimeline(timeline);
    shown.data->setCurrentSimulationResultIndex(0);
    // Selecting creates the inspector, so this must come before the dock is asked for its current
    // one.
    shown.select(junctions - 1);
    inspector = shown.dock->currentInspector();
    inspector->setCurrentTabIndex(2);
    QCoreApplication::processEvents();
  }
};

void timeStepChangeRefreshingAnOpenInspector(benchmark::State& state) {
  Large large;
  int step = 0;
  for (auto _ : state) {
    // Index 0 is already current, so stepping first makes even the first pass a real change. No
    // events are processed in the loop: only work done inside the setter is timed.
    step = (step + 1) % 100;
    large.shown.data->setCurrentSimulationResultIndex(step);
  }
  benchmark::DoNotOptimize(large.inspector->simulationValueLabel(EntityInspectorWidget::Head));
}
BENCHMARK(timeStepChangeRefreshingAnOpenInspector)->Unit(benchmark::kMillisecond);

void diagnosticsGroupsRefreshed(benchmark::State& state) {
  Large large;
  for (auto _ : state) {
    large.inspector->refreshSimulationErrors();
    large.inspector->refreshSimulationWarnings();
  }
}
BENCHMARK(diagnosticsGroupsRefreshed)->Unit(benchmark::kMillisecond);

void unitProfileSwitchWithAnInspectorOpen(benchmark::State& state) {
  Large large;
  // A reference to the process-wide context, so the assignments below act on the units the open
  // inspector shows.
  velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  const QJsonObject metric{{"hydraulic_head", "m"}, {"pressure_head", "m"}, {"elevation", "m"}};
  const QJsonObject us{{"hydraulic_head", "ft"}, {"pressure_head", "psi"}, {"elevation", "ft"}};
  bool flip = false;
  for (auto _ : state) {
    // Alternates the two profiles, so each notification after the first brings different units:
    // US, then metric, and so on.
    flip = !flip;
    context.units = flip ? us : metric;
    // Raised before the listeners run, so a listener that compares revisions already sees the new
    // one.
    ++context.revision;
    context.callListeners();
  }
}
BENCHMARK(unitProfileSwitchWithAnInspectorOpen)->Unit(benchmark::kMillisecond);

void demandsEditorWithAThousandCategoriesOpened(benchmark::State& state) {
  Shown shown(10, 1000);
  // Junction 9 is the last of the ten and so the one with 1,000 categories.
  shown.select(9);
  EntityInspectorWidget* inspector = shown.dock->currentInspector();
  for (auto _ : state) {
    inspector->openDemandsEditor();
    QCoreApplication::processEvents();
    state.PauseTiming();
    // Deleted directly and untimed, so each pass opens the editor afresh.
    delete inspector->demandsEditorDialog();
    state.ResumeTiming();
  }
}
BENCHMARK(demandsEditorWithAThousandCategoriesOpened)->Unit(benchmark::kMillisecond);

void keystrokeInTheDemandsEditorAndItsCoalescedRefresh(benchmark::State& state) {
  Shown shown(10, 1000);
  shown.select(9);
  EntityInspectorWidget* inspector = shown.dock->currentInspector();
  inspector->openDemandsEditor();
  QCoreApplication::processEvents();
  const QUuid uuid = numbered(1, 9);
  // Starts from the name category 999 already has; each pass adds a letter, so the setter always
  // receives a changed value.
  QString name = QStringLiteral("C999");
  for (auto _ : state) {
    name += QLatin1Char('x');
    shown.data->setJunctionDemandCategoryName(uuid, 999, name);
    // The setter only leaves the coalesced refresh pending; it runs here, inside the timed part.
    QCoreApplication::processEvents();
  }
  benchmark::DoNotOptimize(inspector->demandsEditorTable()->rowCount());
}
BENCHMARK(keystrokeInTheDemandsEditorAndItsCoalescedRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
