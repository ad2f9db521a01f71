// The manager's runs: the request, the run thread with its cancellation flag, and the hand-back
// of a finished run (timelines into the model, the engine log, the statistics dialog).

#include <velto/app/simulation_manager.h>

#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_statistics_dialog.h>
#include <velto/simulation/epanet_runner.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

namespace velto::app {

using namespace velto::app;

using namespace velto::simulation;

namespace {

QString qualityAnalysisLabel(WaterQualityAnalysisType type) {
  switch (type) {
    case WaterQualityAnalysisType::None:
      return QStringLiteral("None");
    case WaterQualityAnalysisType::Chemical:
      return QStringLiteral("Chemical");
    case WaterQualityAnalysisType::WaterAge:
      return QStringLiteral("Water age");
    case WaterQualityAnalysisType::SourceTrace:
      return QStringLiteral("Source trace");
  }
  return QStringLiteral("Unknown quality analysis");
}

// Builds the options of one quality run: the stored options of this analysis type if the model has
// them, otherwise the defaults of WaterQualitySolverOptions. Only the first stored match counts.
WaterQualitySolverOptions qualityRunOptions(const HydraulicData& data, WaterQualityAnalysisType type) {
  WaterQualitySolverOptions options;
  options.analysis_type = type;
  for (const auto& stored : data.simulationQualityRunOptions()) {
    if (stored.analysis_type == type) {
      options.chemical_name = stored.chemical_name;
      options.source_trace_node_uuid = stored.source_trace_node_uuid;
      options.chemical_tolerance_mg_per_l = stored.chemical_tolerance_mg_per_l;
      options.water_age_tolerance_h = stored.water_age_tolerance_h;
      options.source_trace_tolerance_percent = stored.source_trace_tolerance_percent;
      options.relative_diffusivity = stored.relative_diffusivity;
      break;
    }
  }
  if (type == WaterQualityAnalysisType::Chemical && options.chemical_name.isEmpty()) {
    options.chemical_name = QStringLiteral("Chlorine");
  }
  // The node chosen in the model replaces the stored one. run leaves the trace out when this node
  // is null, so it is set here.
  if (type == WaterQualityAnalysisType::SourceTrace) {
    options.source_trace_node_uuid = data.sourceTraceOriginNodeUuid();
  }
  return options;
}

// A run that ended before its engine could answer: failed, with `message` for its reason.
EpanetResultRun failedRun(const QString& message) {
  EpanetResultRun result;
  result.state = EpanetRunState::Failed;
  result.status.success = false;
  result.status.message = message;
  HydraulicSimulationDiagnostic diagnostic;
  diagnostic.severity = HydraulicSimulationDiagnosticSeverity::Fatal;
  diagnostic.stage = HydraulicSimulationStatusEnums::Stage::RunHydraulics;
  diagnostic.message = result.status.message;
  result.diagnostics.append(diagnostic);
  // Repeated in the hydraulics part because finishSimulation hands that part to the model as the
  // timeline.
  result.hydraulics.status = result.status;
  result.hydraulics.validity = HydraulicSimulationResultValidity::Invalid;
  result.hydraulics.diagnostics = result.diagnostics;
  return result;
}

// An engine that throws must not end the program: the run ends failed with the exception's text.
EpanetResultRun runGuarded(const SimulationManagerServices::RunEngine& engine,
                           const EpanetRunRequest& request, const EpanetCancelCallback& cancel) {
  // This runs in the worker's thread function, where an exception that got out would end the
  // process through std::terminate.
  try {
    return engine(request, cancel);
  } catch (const std::exception& error) {
    return failedRun(QStringLiteral("The simulation engine stopped unexpectedly: %1")
                         .arg(QString::fromLocal8Bit(error.what())));
  } catch (...) {
    return failedRun(QStringLiteral("The simulation engine stopped unexpectedly: unknown exception"));
  }
}

// Decides whether a finished run opens the diagnostics by itself. A run whose state is plain
// success still counts if any of its diagnostics is more than Info.
bool needsAttention(const EpanetResultRun& result) {
  if (result.state == EpanetRunState::SucceededWithWarnings || result.state == EpanetRunState::Failed) {
    return true;
  }
  for (const auto& diagnostic : result.diagnostics) {
    if (diagnostic.severity != HydraulicSimulationDiagnosticSeverity::Info) {
      return true;
    }
  }
  return false;
}

}  // namespace

SimulationManagerServices defaultSimulationManagerServices() {
  SimulationManagerServices services;
  services.runEngine = [](const EpanetRunRequest& request, const EpanetCancelCallback& cancel) {
    return EpanetRunner().run(request, cancel);
  };
  services.chooseImportFile = [](QWidget* parent, const QString& filter,
                                 std::function<void(const QString&)> done) {
    // Opened, not run: the window goes on while the chooser shows. Only its path is handed on; the
    // manager reads the file on a worker, after its size is known.
    auto* dialog =
        new QFileDialog(parent, SimulationManager::tr("Import network project"), QString(), filter);
    dialog->setObjectName(QStringLiteral("networkProjectImportChooser"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by the two handlers so that done is called once: with the path on a choice, or with
    // an empty string when the dialog closes without one. It relies on fileSelected coming before
    // finished.
    auto chosen = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, chosen](const QString& path) {
      *chosen = true;
      done(path);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [done, chosen] {
      if (!*chosen) {
        done(QString());
      }
    });
    dialog->open();
  };
  services.chooseExportFile = [](QWidget* parent, const QString& proposedName) {
    QFileDialog dialog(parent, SimulationManager::tr("Export EPANET network"));
    dialog.setObjectName(QStringLiteral("epanetExportChooser"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({SimulationManager::tr("EPANET INP files (*.inp)")});
    dialog.setDefaultSuffix(QStringLiteral("inp"));
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return QString();
    }
    return dialog.selectedFiles().first();
  };
  services.beforeImportRead = [](std::stop_token) {};
  services.startThread = [](QThread& thread) { thread.start(); };
  return services;
}

SimulationManager::SimulationManager(HydraulicData* data, QObject* parent)
    : QObject(parent), hydraulicData(data), services(defaultSimulationManagerServices()) {
  // A quit ends a pending import at once, whatever window is left.
  if (QCoreApplication::instance() != nullptr) {
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &SimulationManager::abandonFileImport);
  }
}

// Asks both workers to stop before waiting for them; in the other order the wait would last until
// the work ended by itself. A run still takes until its engine asks the cancel callback or ends.
SimulationManager::~SimulationManager() {
  fileImportStop.request_stop();
  if (cancelRequested) {
    cancelRequested->exchange(true);
  }
  // Their queued finish handlers die with the manager; the thread objects go now rather than with
  // an event loop that may never run again.
  for (const QPointer<QThread>& thread : {runThread, importThread}) {
    if (!thread.isNull()) {
      thread->wait();
      delete thread.data();
    }
  }
  cancelRequested.reset();
}

// Takes over the steps that are set and puts the default in for each empty one, even if that step
// had been replaced earlier. A run in progress keeps the engine it copied at its start.
void SimulationManager::setServices(SimulationManagerServices replacement) {
  const SimulationManagerServices defaults = defaultSimulationManagerServices();
  services.runEngine = replacement.runEngine ? std::move(replacement.runEngine) : defaults.runEngine;
  services.chooseImportFile =
      replacement.chooseImportFile ? std::move(replacement.chooseImportFile) : defaults.chooseImportFile;
  services.chooseExportFile =
      replacement.chooseExportFile ? std::move(replacement.chooseExportFile) : defaults.chooseExportFile;
  services.beforeImportRead =
      replacement.beforeImportRead ? std::move(replacement.beforeImportRead) : defaults.beforeImportRead;
  services.startThread = replacement.startThread ? std::move(replacement.startThread) : defaults.startThread;
}

bool SimulationManager::startWorker(QThread& thread) {
  services.startThread(thread);
  // A thread that ran to its end already counts as started; its end is still reported.
  return thread.isRunning() || thread.isFinished();
}

QString SimulationManager::threadRefusedText() {
  return tr(
      "The system refused a new thread (too little memory, or too many threads). Close other programs "
      "or free memory, then try again.");
}

// ---- runs ----

void SimulationManager::runOrStop(const QList<WaterQualityAnalysisType>& analyses) {
  if (running) {
    stop();
    return;
  }
  run(analyses);
}

// Starts a run on its own thread. The request is built here on the caller's thread, the worker
// calls the engine, and finishRun takes the result back on the manager's thread. A call during a
// run does nothing.
void SimulationManager::run(const QList<WaterQualityAnalysisType>& analyses) {
  if (running || hydraulicData == nullptr) {
    return;
  }
  EpanetRunRequest request;
  request.network = hydraulicData->networkHydraulic();
  // Belongs to one run: finishSimulation appends these warnings to the diagnostics, so old ones
  // must go first.
  runOmissions.clear();
  for (const WaterQualityAnalysisType type : analyses) {
    // A source trace needs its origin node: without one the run leaves it out and says so,
    // rather than failing the whole run on it.
    if (type == WaterQualityAnalysisType::SourceTrace &&
        hydraulicData->sourceTraceOriginNodeUuid().isNull()) {
      if (runOmissions.isEmpty()) {
        HydraulicSimulationDiagnostic omitted;
        omitted.severity = HydraulicSimulationDiagnosticSeverity::Warning;
        omitted.stage = HydraulicSimulationStatusEnums::Stage::ConfigureOptions;
        omitted.operation = HydraulicSimulationStatusEnums::Operation::ConfigureQuality;
        omitted.entity_type = HydraulicSimulationStatusEnums::EntityType::QualitySolver;
        omitted.message =
            tr("Source trace was not run: no trace origin node is chosen. Tick \"Use This Node as "
               "Trace Origin\" in a node's inspector to run it.");
        runOmissions.append(omitted);
      }
      continue;
    }
    request.quality_runs.append(qualityRunOptions(*hydraulicData, type));
  }
  // Taken at the start so that finishRun can tell whether the network was replaced during the run.
  const quint64 generation = hydraulicData->networkGeneration();

  // Set before the signal, so that a slot calling run again is turned away.
  running = true;
  emit signalSimulationStarted();

  epanetLog.clear();
  if (!statisticsDialog.isNull()) {
    statisticsDialog->setEpanetLog(epanetLog);
  }
  emit signalEpanetLogAvailabilityChanged(false);

  // The worker writes the result and finishRun reads it after the thread has finished, so the two
  // do not meet and no lock is needed.
  auto result = std::make_shared<EpanetResultRun>();
  // Atomic because the manager sets it while the worker reads it. Each run has a flag of its own,
  // and shared ownership keeps it alive for the worker.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  cancelRequested = flag;

  QThread* thread =
      QThread::create([request = std::move(request), result, flag, engine = services.runEngine]() mutable {
        const EpanetCancelCallback cancel = [flag] { return flag->load(); };
        *result = runGuarded(engine, request, cancel);
      });
  runThread = thread;
  // finished is emitted by the worker thread; with the manager as context the call is queued to
  // the manager's thread.
  connect(thread, &QThread::finished, this,
          [this, thread, result, flag, generation] { finishRun(thread, result, flag, generation); });
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  if (!startWorker(*thread)) {
    // Nothing runs: the run ends here as failed, with the reason, and the next one may start.
    *result = failedRun(tr("The run could not start. %1").arg(threadRefusedText()));
    // A thread that never started emits no finished signal, so the handler is called by hand and
    // the object deleted directly.
    finishRun(thread, result, flag, generation);
    delete thread;
  }
}

// Only asks for the stop: running stays true until finishRun, after the engine has noticed the
// flag or ended by itself.
void SimulationManager::stop() {
  if (!running || !cancelRequested) {
    return;
  }
  // exchange returns the old value, so the first call gets false and emits the signal, and a
  // second one gets true and stays silent.
  if (!cancelRequested->exchange(true)) {
    emit signalSimulationStopRequested();
  }
}

// Closes a run, also one whose thread was refused. The pointer and the flag are let go only if
// they still belong to this run.
void SimulationManager::finishRun(QThread* thread, const std::shared_ptr<EpanetResultRun>& result,
                                  const std::shared_ptr<std::atomic<bool>>& flag, quint64 networkGeneration) {
  if (runThread.data() == thread) {
    runThread.clear();
  }
  if (cancelRequested == flag) {
    cancelRequested.reset();
  }
  // Cleared before results and signal, so that a slot of signalSimulationFinished can start the
  // next run at once.
  running = false;
  if (hydraulicData != nullptr && hydraulicData->networkGeneration() != networkGeneration) {
    // The results describe a network the model no longer holds: keep the log, drop the results.
    publishEpanetLog(*result);
    qWarning().noquote()
        << "Simulation results discarded: the network was replaced while the run was in progress";
  } else {
    finishSimulation(*result);
  }
  // Sent for completed, failed, dropped and cancelled runs alike; the argument tells only whether
  // the run was cancelled.
  emit signalSimulationFinished(result->cancelled);
}

// Stores the results first and opens the dialog after, because showSimulationDiagnostics reads the
// diagnostics back from the model and does nothing if there are none. What a cancelled run
// returned is stored too.
void SimulationManager::finishSimulation(const EpanetResultRun& result) {
  publishEpanetLog(result);
  if (hydraulicData != nullptr) {
    HydraulicSimulationResultTimeline timeline = result.hydraulics;
    if (!result.diagnostics.isEmpty()) {
      // Replaces instead of appends: failedRun puts the same entry in both lists, and appending
      // would show it twice.
      timeline.diagnostics = result.diagnostics;
    }
    timeline.diagnostics.append(runOmissions);
    QList<WaterQualitySimulationResultTimeline> qualityTimelines;
    for (const auto& quality : result.quality_results) {
      qualityTimelines.append(quality.timeline);
    }
    hydraulicData->setSimulationResultTimeline(timeline);
    hydraulicData->setWaterQualitySimulationResultTimelines(qualityTimelines);
  }

  // A cancelled run opens nothing. A successful run whose source trace was left out does open the
  // dialog, since runOmissions is not empty.
  if (result.cancelled || (!needsAttention(result) && runOmissions.isEmpty())) {
    return;
  }
  showSimulationDiagnostics();
  if (result.state == EpanetRunState::Failed) {
    qWarning().noquote() << "EPANET simulation failed:" << result.status.message;
    if (!result.status.backend_message.isEmpty()) {
      qWarning().noquote() << result.status.backend_message;
    }
  }
}

// Joins the report lines under one heading per part, with a blank line between headings and texts.
// Parts without lines get no heading, and with none at all the log is empty and its availability
// is signalled as false.
void SimulationManager::publishEpanetLog(const EpanetResultRun& result) {
  QStringList parts;
  if (!result.report_lines.isEmpty()) {
    parts << QStringLiteral("=== Hydraulics ===") << result.report_lines.join(QLatin1Char('\n'));
  }
  for (const auto& quality : result.quality_results) {
    if (!quality.report_lines.isEmpty()) {
      parts << QStringLiteral("=== Water quality: %1 ===")
                   .arg(qualityAnalysisLabel(quality.options.analysis_type))
            << quality.report_lines.join(QLatin1Char('\n'));
    }
  }
  epanetLog = parts.join(QStringLiteral("\n\n"));
  if (!statisticsDialog.isNull()) {
    statisticsDialog->setEpanetLog(epanetLog);
  }
  emit signalEpanetLogAvailabilityChanged(!epanetLog.isEmpty());
  qDebug().noquote() << epanetLog;
}

// ---- statistics dialog ----

SimulationStatisticsDialog* SimulationManager::simulationStatisticsDialog() const {
  return statisticsDialog;
}

// Gives the open dialog or a new one, with the current log in either case. The dialog deletes
// itself on close, which turns statisticsDialog null and leads to a new one next time. It is not
// shown here.
SimulationStatisticsDialog* SimulationManager::ensureSimulationStatisticsDialog() {
  if (!statisticsDialog.isNull()) {
    statisticsDialog->setEpanetLog(epanetLog);
    return statisticsDialog;
  }
  auto* parentWidget = qobject_cast<QWidget*>(parent());
  if (parentWidget == nullptr) {
    // Without a widget as parent, the active window takes its place; that may be null, and the
    // dialog then has no parent.
    parentWidget = QApplication::activeWindow();
  }
  statisticsDialog = new SimulationStatisticsDialog(hydraulicData, parentWidget);
  statisticsDialog->setEpanetLog(epanetLog);
  return statisticsDialog;
}

void SimulationManager::bringStatisticsDialogToFront() {
  SimulationStatisticsDialog* dialog = statisticsDialog;
  if (dialog == nullptr) {
    return;
  }
  if (dialog->windowState() & Qt::WindowMinimized) {
    // Clears only the minimised bit, so a maximised window comes back maximised.
    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void SimulationManager::showSimulationStatistics() {
  const bool results = hydraulicData != nullptr && hydraulicData->hasSimulationResults();
  // A log can exist without results, for instance after finishRun dropped them; then the log tab
  // is the one opened.
  if (!results && epanetLog.isEmpty()) {
    return;
  }
  SimulationStatisticsDialog* dialog = ensureSimulationStatisticsDialog();
  if (!results) {
    dialog->showEpanetLogTab();
  }
  bringStatisticsDialogToFront();
}

void SimulationManager::showEpanetLog() {
  showSimulationStatistics();
  // Still null when there was neither a result nor a log to show.
  if (!statisticsDialog.isNull()) {
    statisticsDialog->showEpanetLogTab();
  }
}

void SimulationManager::showSimulationDiagnostics() {
  if (hydraulicData == nullptr || !hydraulicData->simulationResultTimeline() ||
      hydraulicData->simulationResultTimeline()->diagnostics.isEmpty()) {
    return;
  }
  ensureSimulationStatisticsDialog()->showDiagnosticsTab();
  bringStatisticsDialogToFront();
}

}  // namespace velto::app
