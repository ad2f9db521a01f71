#include "settings_test_support.h"
#include "simulation_test_support.h"
#include "test_paths.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/simulation_statistics_dialog.h>
#include <velto/simulation/epanet_runner.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace velto::app;
namespace test = velto::test;

namespace {

using namespace velto::simulation;
using Severity = HydraulicSimulationDiagnosticSeverity;
using Type = HydraulicSimulationStatusEnums::EntityType;

// The real engine, watched: counts its cancellation polls and checks that it runs off the GUI thread.
struct WatchedEngine {
  // The counters are shared pointers because the engine callback keeps its own references to them;
  // they are atomic because the worker thread writes them while the test reads.
  std::shared_ptr<std::atomic<int>> polls = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> pollsAfterStop = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> onGuiThread = std::make_shared<std::atomic<bool>>(false);

  velto::app::SimulationManagerServices services() const {
    velto::app::SimulationManagerServices s;
    // Each capture copies a shared pointer instead of taking this, so the callback does not depend
    // on the WatchedEngine object.
    s.runEngine = [polls = polls, after = pollsAfterStop, gui = onGuiThread](
                      const EpanetRunRequest& request, const EpanetCancelCallback& cancel) {
      gui->store(QThread::currentThread() == qApp->thread());
      // The wrapper counts each poll and passes the manager's answer on unchanged, so the engine
      // behaves as it would without being watched. Polls answered with true are counted a second
      // time in pollsAfterStop.
      return EpanetRunner().run(request, [&] {
        ++*polls;
        const bool stop = cancel();
        if (stop) {
          ++*after;
        }
        return stop;
      });
    };
    return s;
  }
};

// A long network: Net6 over four days.
velto::model::NetworkHydraulic longNetwork() {
  // Reads one of the shared network files, so a test that calls this begins with
  // VELTO_REQUIRE_SHARED_NETWORKS.
  return test::sharedNetworkModel(QStringLiteral("Net6.inp"));
}

// Fails the test when a model signal is emitted off the GUI thread.
void assertSignalsOnGuiThread(HydraulicData& data, std::shared_ptr<std::atomic<bool>> offThread) {
  // A stray emission is only recorded here; the test reads the flag once the run is over.
  const auto check = [offThread] {
    if (QThread::currentThread() != qApp->thread()) {
      offThread->store(true);
    }
  };
  // The direct connection matters: it runs the check in the thread that emits. An automatic
  // connection would queue the call to the model's thread, and the check would then see the GUI
  // thread whatever the emitter was.
  QObject::connect(&data, &HydraulicData::signalSimulationResultTimelineChanged, &data, check,
                   Qt::DirectConnection);
  QObject::connect(&data, &HydraulicData::signalWaterQualitySimulationResultTimelineChanged, &data, check,
                   Qt::DirectConnection);
  QObject::connect(&data, &HydraulicData::signalCurrentSimulationResultChanged, &data, check,
                   Qt::DirectConnection);
  QObject::connect(&data, &HydraulicData::signalNetworkLoaded, &data, check, Qt::DirectConnection);
}

TEST(SimulationManagerRun, AStopFromTheGuiEndsALongRunInSignalOrder) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  HydraulicData data;
  data.replaceNetworkHydraulic(longNetwork(), {});
  auto offThread = std::make_shared<std::atomic<bool>>(false);
  assertSignalsOnGuiThread(data, offThread);
  velto::app::SimulationManager manager(&data);
  WatchedEngine engine;
  manager.setServices(engine.services());
  QStringList order;
  QObject::connect(&manager, &velto::app::SimulationManager::signalSimulationStarted,
                   [&] { order << "started"; });
  QObject::connect(&manager, &velto::app::SimulationManager::signalSimulationStopRequested,
                   [&] { order << "stop"; });
  QObject::connect(&manager, &velto::app::SimulationManager::signalSimulationFinished,
                   [&](bool cancelled) { order << (cancelled ? "finished cancelled" : "finished"); });
  QSignalSpy finished(&manager, &velto::app::SimulationManager::signalSimulationFinished);

  // Nothing is running yet, so this call is a start. The empty list asks for no water quality
  // analysis.
  manager.runOrStop({});
  ASSERT_TRUE(manager.isRunning());
  // Three polls show that the engine is at work, so the stop below meets a run in progress and not
  // one that has yet to begin. The macro keeps the event loop going while it waits.
  QTRY_VERIFY_WITH_TIMEOUT(engine.polls->load() >= 3, 60000);
  manager.runOrStop({});  // a run request while running is a stop
  manager.runOrStop({});  // a repeated stop emits nothing
  manager.stop();
  EXPECT_TRUE(manager.isRunning());  // until the finish handler ran
  // wait() looks for an emission from now on and would miss an earlier one; isRunning() just above
  // shows that the finish handler has not run yet.
  ASSERT_TRUE(finished.wait(60000));

  // Three stop requests were made, and the list holds a single stop between the start and the end.
  EXPECT_EQ(order, (QStringList{"started", "stop", "finished cancelled"}));
  EXPECT_FALSE(manager.isRunning());
  EXPECT_FALSE(engine.onGuiThread->load());
  EXPECT_FALSE(offThread->load());
  // The engine leaves its step loop at the first poll that sees the flag; the few polls after it
  // are the run's own exit checks, not further steps.
  EXPECT_GE(engine.pollsAfterStop->load(), 1);
  EXPECT_LE(engine.pollsAfterStop->load(), 4);
  ASSERT_TRUE(data.simulationResultTimeline().has_value());  // a cancelled run is stored too
  const qsizetype stored = data.simulationResultTimeline()->results.size();
  EXPECT_LT(stored, 97);
}

TEST(SimulationManagerRun, DestroyingTheManagerMidRunWaitsAndStoresNothing) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  HydraulicData data;
  data.replaceNetworkHydraulic(longNetwork(), {});
  WatchedEngine engine;
  {
    velto::app::SimulationManager manager(&data);
    manager.setServices(engine.services());
    manager.run({});
    // Leaving the scope right after this destroys the manager while the engine is still computing.
    QTRY_VERIFY_WITH_TIMEOUT(engine.polls->load() >= 2, 60000);
  }
  // The destructor has returned, so the run is over. A poll that was answered with true shows that
  // the manager asked the engine to stop and did not just sit out the whole simulation.
  EXPECT_GE(engine.pollsAfterStop->load(), 1);
  // Delivers whatever the run may have left in the event queue, such as a late finish call, so
  // that the check below would notice a result stored after the manager is gone.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(data.simulationResultTimeline().has_value());
}

TEST(SimulationManagerRun, RequestCarriesQualityOptionsAsStoredAndDefaulted) {
  HydraulicData data;
  velto::model::NetworkHydraulic network = test::smallNetwork();
  const QUuid origin = test::uuidOfId(network, QStringLiteral("R1"));
  WaterQualitySolverOptions chemical;
  chemical.analysis_type = WaterQualityAnalysisType::Chemical;
  chemical.chemical_tolerance_mg_per_l = 0.5;
  WaterQualitySolverOptions trace;
  trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
  trace.source_trace_tolerance_percent = 2.0;
  trace.source_trace_node_uuid = QUuid::createUuid();  // replaced by the model's origin
  // Same type and tolerance as the first set but another name, which makes visible which of the
  // two a Chemical request picks.
  WaterQualitySolverOptions secondChemical = chemical;
  secondChemical.chemical_name = QStringLiteral("Fluoride");
  data.replaceNetworkHydraulic(network, {chemical, trace, secondChemical});
  ASSERT_TRUE(data.setSourceTraceOriginNodeUuid(origin));

  velto::app::SimulationManager manager(&data);
  auto seen = std::make_shared<EpanetRunRequest>();
  velto::app::SimulationManagerServices services;
  // Written in the worker thread and read by the test after the finished signal, so the plain
  // object needs no lock.
  services.runEngine = [seen](const EpanetRunRequest& request, const EpanetCancelCallback&) {
    *seen = request;
    return EpanetResultRun();
  };
  manager.setServices(services);
  QSignalSpy finished(&manager, &velto::app::SimulationManager::signalSimulationFinished);
  // WaterAge has no stored options and Chemical is asked for twice, though the model holds three
  // sets in a different make-up.
  manager.run({WaterQualityAnalysisType::Chemical, WaterQualityAnalysisType::SourceTrace,
               WaterQualityAnalysisType::WaterAge, WaterQualityAnalysisType::Chemical});
  ASSERT_TRUE(finished.wait(10000));

  // Each requested analysis gives one entry, in the order asked for, with the repeated one kept.
  ASSERT_EQ(seen->quality_runs.size(), 4);
  EXPECT_EQ(seen->quality_runs[0].chemical_name, QStringLiteral("Chlorine"));  // first stored set, empty name
  EXPECT_EQ(seen->quality_runs[0].chemical_tolerance_mg_per_l, 0.5);
  // The model's origin wins over the random UUID in the stored trace options, while the tolerance
  // of 2.0 next to it is taken as stored.
  EXPECT_EQ(seen->quality_runs[1].source_trace_node_uuid, origin);
  EXPECT_EQ(seen->quality_runs[1].source_trace_tolerance_percent, 2.0);
  EXPECT_EQ(seen->quality_runs[2].analysis_type, WaterQualityAnalysisType::WaterAge);
  // Nothing was stored for WaterAge, so this value and the diffusivity are the defaults.
  EXPECT_EQ(seen->quality_runs[2].water_age_tolerance_h, 0.01);
  EXPECT_EQ(seen->quality_runs[2].relative_diffusivity, 1.0);
  // The second Chemical request uses the first stored set again and does not move on to the next,
  // which would have given Fluoride.
  EXPECT_EQ(seen->quality_runs[3].chemical_name, QStringLiteral("Chlorine"));
  EXPECT_FALSE(seen->multi_species_run.has_value());
  EXPECT_EQ(seen->network.nodes_junctions.size(), 1);
}

// No trace origin chosen: the trace is left out of the request and the run's diagnostics say so
// as a warning; the other analyses run.
TEST(SimulationManagerRun, ASourceTraceWithoutOriginIsLeftOutWithAWarning) {
  HydraulicData data;
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  // A null UUID means that no origin has been chosen; the rest of the test depends on it.
  ASSERT_TRUE(data.sourceTraceOriginNodeUuid().isNull());
  velto::app::SimulationManager manager(&data);
  auto seen = std::make_shared<EpanetRunRequest>();
  velto::app::SimulationManagerServices services;
  services.runEngine = [seen](const EpanetRunRequest& request, const EpanetCancelCallback&) {
    *seen = request;
    // This engine reports success and no diagnostics, so the warning found in the stored timeline
    // can come only from the manager.
    EpanetResultRun result;
    result.state = EpanetRunState::Succeeded;
    result.status.success = true;
    return result;
  };
  manager.setServices(services);
  QSignalSpy finished(&manager, &velto::app::SimulationManager::signalSimulationFinished);
  manager.run({WaterQualityAnalysisType::SourceTrace, WaterQualityAnalysisType::Chemical});
  ASSERT_TRUE(finished.wait(10000));
  // Two analyses were asked for and one reached the engine.
  ASSERT_EQ(seen->quality_runs.size(), 1);
  EXPECT_EQ(seen->quality_runs[0].analysis_type, WaterQualityAnalysisType::Chemical);
  ASSERT_TRUE(data.simulationResultTimeline().has_value());
  const auto& diagnostics = data.simulationResultTimeline()->diagnostics;
  ASSERT_EQ(diagnostics.size(), 1);
  EXPECT_EQ(diagnostics[0].severity, HydraulicSimulationDiagnosticSeverity::Warning);
  EXPECT_TRUE(diagnostics[0].message.startsWith(QStringLiteral("Source trace was not run")));

  // The next run, with an origin, asks for the trace and carries no such warning.
  ASSERT_TRUE(
      data.setSourceTraceOriginNodeUuid(test::uuidOfId(data.networkHydraulic(), QStringLiteral("R1"))));
  // Same manager and same engine stub: the new request overwrites the one in seen, so the checks
  // below look at the second run alone.
  manager.run({WaterQualityAnalysisType::SourceTrace});
  ASSERT_TRUE(finished.wait(10000));
  ASSERT_EQ(seen->quality_runs.size(), 1);
  EXPECT_EQ(seen->quality_runs[0].analysis_type, WaterQualityAnalysisType::SourceTrace);
  EXPECT_TRUE(data.simulationResultTimeline()->diagnostics.isEmpty());
}

TEST(SimulationManagerRun, AnEngineExceptionEndsAsAFailedRunWithItsText) {
  HydraulicData data;
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  velto::app::SimulationManager manager(&data);
  velto::app::SimulationManagerServices services;
  // The return type has to be written out: a lambda with no return statement gives void, which
  // would not fit the engine's signature.
  services.runEngine = [](const EpanetRunRequest&, const EpanetCancelCallback&) -> EpanetResultRun {
    // Thrown inside the run's thread, where an exception that nobody catches would end the whole
    // test program.
    throw std::runtime_error("solver table overflow");
  };
  manager.setServices(services);
  QSignalSpy finished(&manager, &velto::app::SimulationManager::signalSimulationFinished);
  test::LogCapture log;
  manager.run({});
  ASSERT_TRUE(finished.wait(10000));
  // The argument tells whether the run was cancelled; a failure is not a cancellation.
  EXPECT_FALSE(finished.at(0).at(0).toBool());
  ASSERT_TRUE(data.simulationResultTimeline().has_value());
  ASSERT_EQ(data.simulationResultTimeline()->diagnostics.size(), 1);
  EXPECT_EQ(data.simulationResultTimeline()->diagnostics[0].severity, Severity::Fatal);
  EXPECT_TRUE(data.simulationResultTimeline()->diagnostics[0].message.contains(
      QStringLiteral("solver table overflow")));
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("EPANET simulation failed:")));
  // The fatal diagnostic brings up the statistics dialog without a call from the test, so the test
  // has to delete it.
  ASSERT_NE(manager.simulationStatisticsDialog(), nullptr);
  EXPECT_TRUE(manager.simulationStatisticsDialog()->isVisible());
  delete manager.simulationStatisticsDialog();
}

// A run whose thread the system refuses (left neither running nor finished, as `QThread::start`
// leaves it) ends failed with the reason, and the next run starts.
TEST(SimulationManagerRun, ARunWhoseThreadCannotStartFailsWithItsReasonAndTheNextOneRuns) {
  HydraulicData data;
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  velto::app::SimulationManager manager(&data);
  auto refuse = std::make_shared<bool>(true);
  velto::app::SimulationManagerServices services;
  // Only the thread start is replaced. The engine stays the manager's default, which the second
  // run below then uses.
  services.startThread = test::threadStartRefusedWhile(refuse);
  manager.setServices(services);
  QSignalSpy finished(&manager, &velto::app::SimulationManager::signalSimulationFinished);
  manager.run({});
  // Checked without a wait: when the thread is refused, the finished signal comes before run()
  // returns.
  ASSERT_EQ(finished.count(), 1);
  EXPECT_FALSE(manager.isRunning());
  ASSERT_TRUE(data.simulationResultTimeline().has_value());
  ASSERT_EQ(data.simulationResultTimeline()->diagnostics.size(), 1);
  EXPECT_EQ(
      data.simulationResultTimeline()->diagnostics[0].message,
      QStringLiteral("The run could not start. The system refused a new thread (too little memory, or too "
                     "many threads). Close other programs or free memory, then try again."));
  // Clears away a dialog that the failed run brought up, so the next run starts without one.
  delete manager.simulationStatisticsDialog();

  *refuse = false;
  // The services are still in place; the shared flag alone now lets the thread start.
  manager.run({});
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_FALSE(manager.isRunning());
  EXPECT_TRUE(data.simulationResultTimeline()->status.success);
}

// A run that waits for the test before it returns.
struct GatedEngine {
  // The two flags work in opposite directions: the test sets open to let the run return, and the
  // engine sets entered to tell that the run has begun.
  std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> entered = std::make_shared<std::atomic<bool>>(false);

  velto::app::SimulationManagerServices services() const {
    velto::app::SimulationManagerServices s;
    // The cancel callback is ignored, so a stop does not end this run. A test has to set open
    // before its manager is destroyed, because the destructor waits for the run.
    s.runEngine = [open = open, entered = entered](const EpanetRunRequest&, const EpanetCancelCallback&) {
      entered->store(true);
      while (!open->load()) {
        QThread::msleep(2);
      }
      EpanetResultRun result;
      result.hydraulics = test::hourlyTimeline(2);
      result.report_lines = QStringList{QStringLiteral("report line")};
      result.state = EpanetRunState::Succeeded;
      return result;
    };
    return s;
  }
};

TEST(SimulationManagerRun, ResultsOfAReplacedNetworkAreNotStoredButTheLogIs) {
  HydraulicData data;
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  velto::app::SimulationManager manager(&data);
  GatedEngine engine;
  manager.setServices(engine.services());
  QSignalSpy finished(&manager, &velto::app::SimulationManager::signalSimulationFinished);
  test::LogCapture log;
  manager.run({});
  // From here on the engine holds its request, so the replacement below falls in the middle of the
  // run.
  QTRY_VERIFY(engine.entered->load());
  data.replaceNetworkHydraulic(test::smallNetwork(), {});  // an import or load meanwhile
  // Opened only after the replacement, which fixes the order: the result cannot arrive before the
  // new network.
  engine.open->store(true);
  ASSERT_TRUE(finished.wait(10000));
  // The second network is built the same way as the first and still counts as another one; what
  // matters is that it was replaced, not how much it differs.
  EXPECT_FALSE(data.simulationResultTimeline().has_value());
  // The log belongs to the run and not to the network, so it is kept. The single report line gives
  // a single section.
  EXPECT_EQ(manager.epanetLogText(), QStringLiteral("=== Hydraulics ===\n\nreport line"));
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("network was replaced")));
}

TEST(SimulationManagerRun, EditsDuringARunKeepItsResults) {
  HydraulicData data;
  const velto::model::NetworkHydraulic network = test::smallNetwork();
  data.replaceNetworkHydraulic(network, {});
  velto::app::SimulationManager manager(&data);
  GatedEngine engine;
  manager.setServices(engine.services());
  QSignalSpy finished(&manager, &velto::app::SimulationManager::signalSimulationFinished);
  manager.run({});
  QTRY_VERIFY(engine.entered->load());
  // Made while the engine is held at the gate, so the network surely changes between the request
  // and the result.
  ASSERT_TRUE(data.setJunctionElevationM(test::uuidOfId(network, QStringLiteral("J1")), 11.0));
  engine.open->store(true);
  ASSERT_TRUE(finished.wait(10000));
  ASSERT_TRUE(data.simulationResultTimeline().has_value());
  // Both results of the gated engine are stored: changing an entity does not count as replacing
  // the network.
  EXPECT_EQ(data.simulationResultTimeline()->results.size(), 2);
}

TEST(SimulationManagerRun, EveryStartEmptiesTheLog) {
  HydraulicData data;
  data.replaceNetworkHydraulic(test::smallNetwork(), {});
  velto::app::SimulationManager manager(&data);
  velto::app::SimulationManagerServices services;
  // Returns at once and without report lines, so no run here has a log to offer.
  services.runEngine = [](const EpanetRunRequest&, const EpanetCancelCallback&) { return EpanetResultRun(); };
  manager.setServices(services);
  QSignalSpy availability(&manager, &velto::app::SimulationManager::signalEpanetLogAvailabilityChanged);
  QSignalSpy finished(&manager, &velto::app::SimulationManager::signalSimulationFinished);
  // run() on a running manager neither stops it, as runOrStop() would, nor queues another run:
  // four calls end in two finished runs.
  for (int run = 0; run < 2; ++run) {
    manager.run({});
    manager.run({});  // ignored while running
    ASSERT_TRUE(finished.wait(10000));
  }
  EXPECT_EQ(finished.count(), 2);
  // The signal is not limited to changes, since it carries the same value four times in a row.
  ASSERT_EQ(availability.count(), 4);  // false at each start, false after each log-less run
  for (const auto& call : availability) {
    EXPECT_FALSE(call.at(0).toBool());
  }
}

}  // namespace
