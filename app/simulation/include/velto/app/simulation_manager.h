#pragma once

// Moves whole networks between the application and the simulation engine: runs the model's
// network on a worker thread of its own and hands the results back to the model, keeps the engine
// log of the last run and its statistics dialog, imports networks from input files and the
// built-in examples, and exports a network as an input file. GUI thread only; at most one run.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/epanet_result_run.h>
#include <velto/simulation/epanet_run_request.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>

class QWidget;

namespace velto::app {
class HydraulicData;
}  // namespace velto::app

namespace velto::epanet_js {
struct EpanetJsProjectImportResult;
}  // namespace velto::epanet_js

namespace velto::app {

class SimulationStatisticsDialog;

// What the manager reaches outside itself: the engine and the two file dialogs. The defaults are
// the product's; tests replace them to run without a user.
struct SimulationManagerServices {
  // Runs on the run thread.
  using RunEngine = std::function<velto::simulation::EpanetResultRun(
      const velto::simulation::EpanetRunRequest&, const velto::simulation::EpanetCancelCallback&)>;
  RunEngine runEngine;
  // Lets the user pick a file and reports its path, an empty one when cancelled. The manager reads
  // the file itself, off the GUI thread.
  std::function<void(QWidget* parent, const QString& filter, std::function<void(const QString& path)> done)>
      chooseImportFile;
  // Asks for an export target, proposing the file name given; empty when the user cancelled.
  std::function<QString(QWidget* parent, const QString& proposedName)> chooseExportFile;
  // Runs on an import's worker before the file is read; `stop` is requested when the manager goes.
  // The product's returns at once; tests hold an import pending here.
  std::function<void(std::stop_token stop)> beforeImportRead;
  // Starts a run's or an import's worker thread; the product's is `QThread::start`, which leaves
  // the thread neither running nor finished when the system refuses a new thread (tests refuse
  // one so).
  std::function<void(QThread& thread)> startThread;
};

SimulationManagerServices defaultSimulationManagerServices();

// The largest INP file an import reads; a larger one is refused from its size, unread.
inline constexpr qint64 kInpImportMaximumBytes = 256LL * 1024 * 1024;

struct NetworkFileImport;

class SimulationManager : public QObject {
  Q_OBJECT

public:
  SimulationManager(velto::app::HydraulicData* data, QObject* parent = nullptr);
  // Stops a run in progress and waits for its engine to return; its results are not stored. A
  // pending file import is stopped as well and waited for (its worker ends at its next step,
  // nothing installed).
  ~SimulationManager() override;

  void setServices(SimulationManagerServices services);

  // ---- runs ----
  void runOrStop(const QList<velto::simulation::WaterQualityAnalysisType>& analyses);
  void run(const QList<velto::simulation::WaterQualityAnalysisType>& analyses);
  void stop();
  bool isRunning() const { return running; }
  const QString& epanetLogText() const { return epanetLog; }

  // ---- results, log and statistics ----
  void finishSimulation(const velto::simulation::EpanetResultRun& result);
  SimulationStatisticsDialog* ensureSimulationStatisticsDialog();
  SimulationStatisticsDialog* simulationStatisticsDialog() const;
  void showSimulationStatistics();
  void showSimulationDiagnostics();
  void showEpanetLog();

  // ---- import ----
  void importNetworkProject();
  void importNetworkProjectForHead();
  void chooseNetworkProjectFile();
  void importNetworkProjectResource(const QString& resourcePath, const QString& fileName);
  void finishEpanetNetworkImport(const velto::simulation::EpanetResultImport& result, QWidget* parent);
  // The quality analyses of the file whose network signalPrivateHeadNetworkImported is delivering;
  // empty outside that signal. A HEAD keeps no analyses, so its receivers take them from here.
  const QList<velto::simulation::WaterQualitySolverOptions>& importedHeadQualityRuns() const {
    return headImportQualityRuns;
  }
  // What that file lost on its way in (the warnings' headline and their lines), empty when
  // nothing; outside that signal, empty too. The HEAD keeps it where its import's outcome shows.
  const QString& importedHeadWarnings() const { return headImportWarnings; }
  bool refuseReplacementDuringPrivateEditing(QWidget* parent) const;
  bool refuseImportWhileOneIsPending(QWidget* parent) const;
  // From a file import's start until its worker has ended and its result is installed or dropped.
  bool fileImportPending() const { return fileImportInProgress; }
  // Tells a pending file import to stop at its next step; nothing of it is installed. The window's
  // close and the application's quit call it.
  void abandonFileImport();

  // ---- export ----
  void exportEpanetNetwork();
  // `keptRuns`: the analyses kept for a network that is not the open one (the open network's are
  // the model's).
  void exportSelectedEpanetNetwork(const velto::model::NetworkHydraulic& network,
                                   const QList<velto::simulation::WaterQualitySolverOptions>& keptRuns = {});

signals:
  void signalSimulationStarted();
  void signalSimulationStopRequested();
  void signalSimulationFinished(bool cancelled);
  void signalEpanetLogAvailabilityChanged(bool available);
  void signalEpanetNetworkImported();
  void signalPrivateHeadNetworkImported(velto::model::NetworkHydraulic network);

private slots:
  void importNetworkProjectContent(QString file_name, QByteArray file_content);

private:
  // Starts the worker through `services.startThread`; false when it did not start.
  bool startWorker(QThread& thread);
  static QString threadRefusedText();
  void finishRun(QThread* thread, const std::shared_ptr<velto::simulation::EpanetResultRun>& result,
                 const std::shared_ptr<std::atomic<bool>>& flag, quint64 networkGeneration);
  void publishEpanetLog(const velto::simulation::EpanetResultRun& result);
  void bringStatisticsDialogToFront();
  void importEpanetJsProjectContent(QWidget* parent, const QByteArray& bytes);
  void importNetworkProjectFile(const QString& path);
  void importInBackground(QWidget* parent, bool epanetJs,
                          std::function<NetworkFileImport(std::stop_token)> work);
  void finishNetworkFileImport(QWidget* parent, const NetworkFileImport& imported);
  void finishEpanetJsImport(QWidget* parent, const velto::epanet_js::EpanetJsProjectImportResult& imported);
  void finishInpImport(QWidget* parent, const QString& copyName, const QString& failure,
                       const velto::simulation::EpanetResultImport& result);
  void showInpImportWarnings(const velto::simulation::EpanetResultImport& result, QWidget* parent);

  velto::app::HydraulicData* hydraulicData;
  QString epanetLog;
  QPointer<SimulationStatisticsDialog> statisticsDialog;
  QPointer<QThread> runThread;
  std::shared_ptr<std::atomic<bool>> cancelRequested;
  bool running = false;
  bool importForPrivateHead = false;
  QList<velto::simulation::WaterQualitySolverOptions> headImportQualityRuns;
  QString headImportWarnings;
  bool fileImportInProgress = false;  // from a chosen file or bytes until their worker has ended
  std::stop_source fileImportStop{std::nostopstate};  // the pending file import's
  QPointer<QThread> importThread;                     // the pending file import's worker
  // What the run left out of the user's request, added to the run's diagnostics when it ends.
  QList<velto::simulation::HydraulicSimulationDiagnostic> runOmissions;
  SimulationManagerServices services;
};

}  // namespace velto::app
