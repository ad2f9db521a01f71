// The manager's import and export of whole networks: input files chosen by the user, the built-in
// examples, and the export of a network as an input file written atomically.

#include <velto/app/simulation_manager.h>

#include "epanet_js_unit_offer.h"
#include "simulation_message_box.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/hydraulic_entity_index.h>
#include <velto/app/hydraulic_network_editor.h>
#include <velto/config/checked_file_save.h>
#include <velto/epanet_js/epanet_js_conversion.h>
#include <velto/epanet_js/epanet_js_unit_profile.h>
#include <velto/simulation/epanet_inp_export.h>
#include <velto/simulation/epanet_inp_import.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/simulation/regular_file_read.h>

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <stop_token>
#include <utility>

namespace velto::app {

using namespace velto::simulation;

namespace {

// The status, then each distinct diagnostic block; texts are the engine's, not translated.
QString importFailureDetails(const EpanetResultImport& result) {
  QStringList blocks;
  if (!result.status.message.isEmpty()) {
    blocks << result.status.message;
  }
  if (!result.status.backend_message.isEmpty()) {
    blocks << result.status.backend_message;
  }
  blocks << result.status.details;
  // A file can carry thousands of warnings: the blocks already shown are looked up by hash.
  QSet<QString> shown(blocks.cbegin(), blocks.cend());
  for (const auto& diagnostic : result.diagnostics) {
    QStringList lines;
    if (!diagnostic.message.isEmpty()) {
      lines << diagnostic.message;
    }
    if (!diagnostic.backend_message.isEmpty()) {
      lines << diagnostic.backend_message;
    }
    lines << diagnostic.details;
    // The failure comes back as a diagnostic too, line by line what the status said already.
    const bool repeated = std::all_of(lines.cbegin(), lines.cend(),
                                      [&shown](const QString& line) { return shown.contains(line); });
    const QString block = lines.join(QLatin1Char('\n'));
    if (!block.isEmpty() && !repeated && !shown.contains(block)) {
      shown.insert(block);
      blocks << block;
    }
  }
  return blocks.isEmpty() ? QStringLiteral("EPANET could not import the INP project.")
                          : blocks.join(QStringLiteral("\n\n"));
}

QString inpImportWarningsText(const EpanetResultImport& result) {
  return SimulationManager::tr("The project was imported, but %1 import issue(s) were reported.")
      .arg(result.diagnostics.size());
}

QString exportFailureText(const HydraulicSimulationStatus& status) {
  QStringList parts;
  if (!status.message.isEmpty()) {
    parts << status.message;
  }
  if (!status.backend_message.isEmpty()) {
    parts << status.backend_message;
  }
  parts << status.details;
  return parts.isEmpty() ? QStringLiteral("EPANET could not generate the INP document.")
                         : parts.join(QLatin1Char('\n'));
}

// The window a message about an import or export belongs to. The file chooser calls back while it is still
// the active window and is deleted as it closes, taking a box parented to it along: the box goes
// to the window the chooser was opened over.
QWidget* transferMessageParent() {
  QWidget* window = QApplication::activeWindow();
  while (window != nullptr && qobject_cast<QDialog*>(window) != nullptr) {
    QWidget* over = window->parentWidget();
    window = over != nullptr ? over->window() : nullptr;
  }
  if (window != nullptr) {
    return window;
  }
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(top) != nullptr && top->isVisible()) {
      return top;
    }
  }
  return nullptr;
}

QString mebibytes(qint64 bytes) {
  return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
}

// What is wrong with a file that did not read as an epanet-js project, in one line.
QString epanetJsReadFailureText(velto::epanet_js::EpanetJsReadFailure failure) {
  using velto::epanet_js::EpanetJsReadFailure;
  switch (failure) {
    case EpanetJsReadFailure::NotSqlite:
      return SimulationManager::tr(
          "The selected file is not a SQLite database, so it cannot be an epanet-js "
          "project.");
    case EpanetJsReadFailure::Damaged:
      return SimulationManager::tr(
          "The selected SQLite project is damaged or incomplete and could not be "
          "read.");
    case EpanetJsReadFailure::TooLarge:
      return SimulationManager::tr(
                 "The selected SQLite project is larger than the limit of %1 an epanet-js project file "
                 "may take and was not read.")
          .arg(mebibytes(velto::epanet_js::EpanetJsReadLimits::maxFileBytes));
    case EpanetJsReadFailure::Unavailable:
      return SimulationManager::tr("The selected epanet-js project could not be read on this computer.");
    case EpanetJsReadFailure::None:
    case EpanetJsReadFailure::Refused:
    case EpanetJsReadFailure::NotEpanetJs:
      break;
  }
  return SimulationManager::tr(
      "The selected SQLite project could not be recognized as an epanet-js project.");
}

// The network's own name as a file name: its name, else its title, without the characters file
// systems refuse; "network.inp" when neither gives one.
QString exportFileName(const velto::model::NetworkHydraulic& network) {
  QString name = network.name.trimmed().isEmpty() ? network.title_line_1.trimmed() : network.name.trimmed();
  const QString refused = QStringLiteral("/\\:*?\"<>|");
  for (QChar& c : name) {
    if (refused.contains(c) || c.category() == QChar::Other_Control) {
      c = QLatin1Char('_');
    }
  }
  while (name.startsWith(QLatin1Char('.'))) {
    name.remove(0, 1);
  }
  if (name.isEmpty()) {
    return QStringLiteral("network.inp");
  }
  return name.endsWith(QStringLiteral(".inp"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".inp");
}

// The file gives no calculated pipe lengths: they are the polylines' lengths, as after any edit.
// Each pipe finds its end nodes through an index: a scan of the nodes for each pipe took seconds
// on a large network, which a stop could not end.
EpanetResultImport withCalculatedPipeLengths(EpanetResultImport result) {
  velto::app::HydraulicEntityIndex index(result.network);
  velto::app::HydraulicNetworkEditor(result.network, &index).recalculateAllPipeLengths();
  return result;
}

}  // namespace

// ---- import ----

void SimulationManager::importNetworkProject() {
  if (refuseImportWhileOneIsPending(QApplication::activeWindow())) {
    return;
  }
  importForPrivateHead = false;
  if (refuseReplacementDuringPrivateEditing(QApplication::activeWindow())) {
    return;
  }
  chooseNetworkProjectFile();
}

void SimulationManager::importNetworkProjectForHead() {
  // Refused before the flag changes: the pending import's network goes where it was meant to.
  if (refuseImportWhileOneIsPending(QApplication::activeWindow())) {
    return;
  }
  importForPrivateHead = true;
  chooseNetworkProjectFile();
}

// One file import is pending at a time. The busy dialog keeps the window's own import actions out
// of reach while one is; a request that comes all the same is told why it did not start.
bool SimulationManager::refuseImportWhileOneIsPending(QWidget* parent) const {
  if (!fileImportInProgress) {
    return false;
  }
  showMessageBox(parent, QMessageBox::Warning, tr("Import not started"),
                 tr("Another import is still running. Import the file again once it has finished."));
  return true;
}

void SimulationManager::chooseNetworkProjectFile() {
  QPointer<SimulationManager> self(this);
  services.chooseImportFile(QApplication::activeWindow(), tr("Water network projects (*.inp *.ejsdb)"),
                            [self](const QString& path) {
                              if (self.isNull()) {
                                return;
                              }
                              if (path.isEmpty()) {
                                self->importForPrivateHead = false;
                                return;
                              }
                              self->importNetworkProjectFile(path);
                            });
}

// What a worker made of a file: an epanet-js project read and converted, or an INP file imported
// from its temporary copy, or the reason it was not (`failure`, a message text).
struct NetworkFileImport {
  bool epanetJs = false;
  velto::epanet_js::EpanetJsProjectImportResult project;
  QString copyName;
  QString failure;
  EpanetResultImport inp;
};

namespace {

// The INP file's text, read already, goes to the importer as it is; the network is named after
// the file's base name. A stop ends the import at the importer's next line; nothing of a stopped
// import is taken.
NetworkFileImport importInpBytes(const QString& fileName, QByteArray bytes, const std::stop_token& stop) {
  NetworkFileImport imported;
  imported.copyName = QFileInfo(fileName).fileName();
  if (imported.copyName.isEmpty()) {
    imported.copyName = QStringLiteral("import.inp");
  }
  const qint64 size = bytes.size();
  try {
    EpanetResultImport result = EpanetRunner().importInpText(imported.copyName, std::move(bytes),
                                                             [&stop] { return stop.stop_requested(); });
    if (!stop.stop_requested()) {
      imported.inp = withCalculatedPipeLengths(std::move(result));
    }
  } catch (const std::bad_alloc&) {
    imported.failure = velto::simulation::epanetInpOutOfMemoryText(imported.copyName, size);
  }
  return imported;
}

// What a worker's import that threw says in place of its result: a failure, never the end of the
// program.
NetworkFileImport failedImport(bool epanetJs, const QString& what) {
  NetworkFileImport imported;
  imported.epanetJs = epanetJs;
  imported.failure = SimulationManager::tr("The import stopped unexpectedly: %1").arg(what);
  return imported;
}

QString inpTooLargeText(const QString& fileName, qint64 size) {
  return SimulationManager::tr(
             "The selected EPANET network %1 holds %2 bytes, more than the limit of %3 an INP file.")
      .arg(fileName)
      .arg(size)
      .arg(mebibytes(kInpImportMaximumBytes));
}

// On a worker. The path is opened once, without waiting on a pipe, and only a plain file is read
// from that descriptor, up to its kind's limit (a larger file costs neither time nor memory, one
// that grows past it meanwhile is refused as well): what the path names afterwards is never read.
// An epanet-js project is read by its own reader, which takes the journal or log beside it too.
NetworkFileImport readNetworkProjectFile(const QString& path, std::stop_token stop) {
  using velto::epanet_js::EpanetJsProjectImporter;
  const QString fileName = QFileInfo(path).fileName();
  NetworkFileImport imported;
  imported.copyName = fileName;
  if (EpanetJsProjectImporter::accepts(fileName, {})) {
    imported.epanetJs = true;
    imported.project = EpanetJsProjectImporter::importFile(path, {std::move(stop)});
    return imported;
  }
  velto::simulation::RegularFileRead read = velto::simulation::readRegularFile(
      path, kInpImportMaximumBytes, [&stop] { return stop.stop_requested(); });
  if (read.stopped || stop.stop_requested()) {
    return imported;  // abandoned: nobody takes the network
  }
  if (!read.ok()) {
    imported.failure = read.size > kInpImportMaximumBytes
                           ? inpTooLargeText(fileName, read.size)
                           : SimulationManager::tr("Could not import the selected file: %1").arg(read.error);
    return imported;
  }
  if (EpanetJsProjectImporter::accepts(fileName, read.bytes.left(16))) {
    // A SQLite project under another name: its reader opens it again, as a plain file only, with
    // what SQLite keeps beside it.
    imported.epanetJs = true;
    imported.project = EpanetJsProjectImporter::importFile(path, {std::move(stop)});
    return imported;
  }
  return importInpBytes(fileName, std::move(read.bytes), stop);
}

}  // namespace

void SimulationManager::importNetworkProjectFile(const QString& path) {
  const bool epanetJs = velto::epanet_js::EpanetJsProjectImporter::accepts(path, {});
  importInBackground(transferMessageParent(), epanetJs,
                     [path](std::stop_token stop) { return readNetworkProjectFile(path, std::move(stop)); });
}

void SimulationManager::importNetworkProjectContent(QString file_name, QByteArray file_content) {
  if (file_name.isEmpty()) {
    return;
  }
  QPointer<QWidget> window(transferMessageParent());
  if (velto::epanet_js::EpanetJsProjectImporter::accepts(file_name, file_content)) {
    importEpanetJsProjectContent(window, file_content);
    return;
  }
  importInBackground(window, false, [file_name, file_content](const std::stop_token& stop) {
    return importInpBytes(file_name, file_content, stop);
  });
}

void SimulationManager::finishInpImport(QWidget* parent, const QString& copyName, const QString& failure,
                                        const EpanetResultImport& result) {
  QPointer<QWidget> window(parent);
  if (!failure.isEmpty()) {
    importForPrivateHead = false;
    showMessageBox(window, QMessageBox::Critical, tr("EPANET import failed"), failure);
    return;
  }
  if (importForPrivateHead) {
    importForPrivateHead = false;
    if (result.status.success) {
      headImportQualityRuns = result.quality_runs;
      headImportWarnings =
          result.complete ? QString()
                          : inpImportWarningsText(result) + QLatin1Char('\n') + importFailureDetails(result);
      emit signalPrivateHeadNetworkImported(result.network);
      headImportQualityRuns.clear();
      headImportWarnings.clear();
      // What the file lost on its way in is said on this road too.
      showInpImportWarnings(result, window);
    } else {
      // The file and the reader's first refusal (its code and line) in the text itself.
      QString reason;
      for (const QString& line : result.status.details) {
        if (line.startsWith(QLatin1String("Error")) && reason.isEmpty()) {
          reason = line;
        }
      }
      // A lack of memory is the reason itself, with the file's size.
      if (result.outOfMemory) {
        reason = result.status.message;
      }
      showDetailedMessageBox(
          window, QMessageBox::Critical, tr("EPANET import failed"),
          reason.isEmpty()
              ? tr("The selected EPANET network %1 could not be imported.").arg(copyName)
              : tr("The selected EPANET network %1 could not be imported: %2").arg(copyName, reason),
          importFailureDetails(result));
    }
    return;
  }
  finishEpanetNetworkImport(result, window);
}

void SimulationManager::importEpanetJsProjectContent(QWidget* parent, const QByteArray& bytes) {
  importInBackground(parent, true, [bytes](std::stop_token stop) {
    NetworkFileImport imported;
    imported.epanetJs = true;
    imported.project = velto::epanet_js::EpanetJsProjectImporter::importBytes(bytes, {std::move(stop)});
    return imported;
  });
}

// The file is read and converted on a thread of its own (never Qt's global pool, on which the
// window's painting waits), so that the window stays responsive behind the busy dialog whatever
// the file holds; the result is installed here, on the GUI thread. The worker never reaches the
// manager: an abandoned import's result is dropped, and the manager gone waits for its worker.
void SimulationManager::importInBackground(QWidget* parent, bool epanetJs,
                                           std::function<NetworkFileImport(std::stop_token)> work) {
  if (refuseImportWhileOneIsPending(parent)) {
    return;
  }
  fileImportInProgress = true;
  QPointer<QWidget> window(parent);
  auto* busy =
      new QProgressDialog(epanetJs ? tr("Importing epanet-js project…") : tr("Importing EPANET network…"),
                          QString(), 0, 0, parent);
  busy->setObjectName(epanetJs ? QStringLiteral("epanetJsImportProgress")
                               : QStringLiteral("inpImportProgress"));
  busy->setWindowTitle(tr("Importing project"));
  busy->setCancelButton(nullptr);
  busy->setMinimumDuration(0);
  busy->setWindowModality(Qt::WindowModal);
  busy->setAttribute(Qt::WA_DeleteOnClose);
  busy->show();
  // A manager gone before the import ends cancels it; its busy dialog goes too.
  connect(this, &QObject::destroyed, busy, &QWidget::close);
  QPointer<QProgressDialog> indicator(busy);
  fileImportStop = std::stop_source();
  const std::stop_source stop = fileImportStop;
  auto imported = std::make_shared<NetworkFileImport>();
  QThread* thread = QThread::create([work = std::move(work), hold = services.beforeImportRead,
                                     token = stop.get_token(), imported, epanetJs] {
    hold(token);
    try {
      *imported = work(token);
    } catch (const std::exception& error) {
      *imported = failedImport(epanetJs, QString::fromLocal8Bit(error.what()));
    } catch (...) {
      *imported = failedImport(epanetJs, QStringLiteral("unknown exception"));
    }
  });
  importThread = thread;
  connect(thread, &QThread::finished, this, [this, thread, imported, stop, indicator, window] {
    if (importThread.data() == thread) {
      importThread.clear();
    }
    thread->wait();
    thread->deleteLater();
    fileImportInProgress = false;
    if (!indicator.isNull()) {
      indicator->close();
    }
    if (!stop.stop_requested()) {
      finishNetworkFileImport(window, *imported);
    }
  });
  if (startWorker(*thread)) {
    return;
  }
  // No worker: the import failed with its reason, and the next one may start.
  importThread.clear();
  delete thread;
  fileImportInProgress = false;
  busy->close();
  imported->epanetJs = epanetJs;
  imported->failure = tr("The import could not start. %1").arg(threadRefusedText());
  finishNetworkFileImport(window, *imported);
}

void SimulationManager::abandonFileImport() {
  if (!fileImportInProgress) {
    return;
  }
  fileImportStop.request_stop();
  importForPrivateHead = false;
}

void SimulationManager::finishNetworkFileImport(QWidget* parent, const NetworkFileImport& imported) {
  if (!imported.epanetJs) {
    finishInpImport(parent, imported.copyName, imported.failure, imported.inp);
    return;
  }
  if (!imported.failure.isEmpty()) {
    importForPrivateHead = false;
    showMessageBox(parent, QMessageBox::Critical, tr("epanet-js import failed"), imported.failure);
    return;
  }
  finishEpanetJsImport(parent, imported.project);
}

void SimulationManager::finishEpanetJsImport(QWidget* parent,
                                             const velto::epanet_js::EpanetJsProjectImportResult& imported) {
  using namespace velto::epanet_js;
  QPointer<QWidget> window(parent);
  QPointer<SimulationManager> self(this);
  if (!imported.ok) {
    importForPrivateHead = false;
    // A refusal names its own reason (a FIFO, a journal past its limit, a view), whichever of the
    // files it was: that sentence is the headline, not a guess at what the file holds.
    if (imported.failure == EpanetJsReadFailure::Refused && !imported.errorMessage.isEmpty()) {
      showMessageBox(window, QMessageBox::Critical, tr("epanet-js import failed"), imported.errorMessage);
      return;
    }
    showDetailedMessageBox(window, QMessageBox::Critical, tr("epanet-js import failed"),
                           epanetJsReadFailureText(imported.failure), imported.errorMessage);
    return;
  }
  const EpanetJsProjectConversionResult& conversion = imported.conversion;
  if (!conversion.success) {
    QString details = epanetJsConversionDiagnosticDetails(conversion);
    if (details.isEmpty()) {
      details = conversion.errorSummary();
    }
    importForPrivateHead = false;
    showDetailedMessageBox(
        window, QMessageBox::Critical, tr("epanet-js import failed"),
        tr("The epanet-js project was recognized, but it could not be translated into the VELTO "
           "hydraulic model."),
        details);
    return;
  }
  const QString details = epanetJsConversionDiagnosticDetails(conversion);
  qsizetype warnings = 0;
  for (const EpanetJsConversionDiagnostic& diagnostic : conversion.diagnostics) {
    warnings += diagnostic.severity == EpanetJsConversionDiagnosticSeverity::Warning ? 1 : 0;
  }
  const QString headline =
      tr("The epanet-js project was imported, but %1 warning(s) were reported.").arg(warnings);
  const auto showWarnings = [window, warnings, headline, details] {
    if (warnings > 0) {
      showDetailedMessageBox(window, QMessageBox::Warning, tr("Project imported with warnings"), headline,
                             details);
    }
  };
  // The project's name is its network's title, which the HEAD overview shows.
  velto::model::NetworkHydraulic network = conversion.network;
  if (network.title_line_1.trimmed().isEmpty()) {
    network.title_line_1 = network.name.trimmed();
  }
  if (importForPrivateHead) {
    importForPrivateHead = false;
    headImportQualityRuns = conversion.qualityRunOptions;
    headImportWarnings = warnings > 0 ? headline + QLatin1Char('\n') + details : QString();
    emit signalPrivateHeadNetworkImported(network);
    if (!self.isNull()) {
      headImportQualityRuns.clear();
      headImportWarnings.clear();
    }
    showWarnings();
    return;
  }
  if (refuseReplacementDuringPrivateEditing(window) || hydraulicData == nullptr) {
    return;
  }
  QStringList unsupported;
  const QJsonObject selections = EpanetJsUnitProfile::selections(conversion.projectUnits, &unsupported);
  hydraulicData->replaceNetworkHydraulic(network, conversion.qualityRunOptions);
  emit signalEpanetNetworkImported();
  if (selections.isEmpty()) {
    showWarnings();
    return;
  }
  // One question at a time: the warnings follow once the offer is answered.
  QDialog* offer =
      velto::app::openEpanetJsUnitSystemOffer(window, selections, unsupported, conversion.network.name);
  connect(offer, &QDialog::finished, offer, [showWarnings] { QTimer::singleShot(0, showWarnings); });
}

void SimulationManager::finishEpanetNetworkImport(const EpanetResultImport& result, QWidget* parent) {
  if (!result.status.success) {
    showDetailedMessageBox(
        parent, QMessageBox::Critical, tr("EPANET import failed"),
        result.outOfMemory
            ? tr("The selected EPANET project could not be imported: %1").arg(result.status.message)
            : tr("The selected EPANET project could not be imported."),
        importFailureDetails(result));
    return;
  }
  if (refuseReplacementDuringPrivateEditing(parent) || hydraulicData == nullptr) {
    return;
  }
  hydraulicData->replaceNetworkHydraulic(result.network, result.quality_runs);
  emit signalEpanetNetworkImported();
  showInpImportWarnings(result, parent);
}

void SimulationManager::showInpImportWarnings(const EpanetResultImport& result, QWidget* parent) {
  if (!result.complete) {
    showDetailedMessageBox(parent, QMessageBox::Warning, tr("Project imported with warnings"),
                           inpImportWarningsText(result), importFailureDetails(result));
  }
}

void SimulationManager::importNetworkProjectResource(const QString& resourcePath, const QString& fileName) {
  if (resourcePath.isEmpty() || fileName.isEmpty()) {
    return;
  }
  QWidget* window = transferMessageParent();
  // Refused before the flag changes: the pending import's network goes where it was meant to.
  if (refuseImportWhileOneIsPending(window)) {
    return;
  }
  importForPrivateHead = false;
  if (refuseReplacementDuringPrivateEditing(window)) {
    return;
  }
  QFile resource(resourcePath);
  if (!resource.open(QIODevice::ReadOnly)) {
    showMessageBox(window, QMessageBox::Critical, tr("Example project failed"),
                   tr("Could not open the bundled example revision: %1").arg(fileName));
    return;
  }
  const QByteArray bytes = resource.readAll();
  resource.close();
  importNetworkProjectContent(fileName, bytes);
}

bool SimulationManager::refuseReplacementDuringPrivateEditing(QWidget* parent) const {
  if (hydraulicData == nullptr || !hydraulicData->logicalEditCaptureEnabled()) {
    return false;
  }
  showMessageBox(parent, QMessageBox::Warning, tr("Private draft editing active"),
                 tr("The editor is bound to a private ZOFTA draft. Stop private editing before opening or "
                    "importing another network; the current draft was not changed."));
  return true;
}

// ---- export ----

void SimulationManager::exportEpanetNetwork() {
  if (hydraulicData != nullptr) {
    exportSelectedEpanetNetwork(hydraulicData->networkHydraulic());
  }
}

void SimulationManager::exportSelectedEpanetNetwork(const velto::model::NetworkHydraulic& network,
                                                    const QList<WaterQualitySolverOptions>& keptRuns) {
  QPointer<QWidget> window(transferMessageParent());
  const QString path = services.chooseExportFile(window, exportFileName(network));
  if (path.isEmpty()) {
    return;
  }
  const QFileInfo target(path);
  if (target.fileName().isEmpty() ||
      target.suffix().compare(QStringLiteral("inp"), Qt::CaseInsensitive) != 0) {
    showMessageBox(
        window, QMessageBox::Warning, tr("Unsupported EPANET export format"),
        tr("VELTO currently exports EPANET .inp files only. The .ejsdb format is supported for import, "
           "not export. Choose a filename ending in .inp."));
    return;
  }

  EpanetRunRequest request;
  request.network = network;
  // The analyses chosen for the open network belong to it alone.
  const bool openNetwork = hydraulicData != nullptr && hydraulicData->networkHydraulic().uuid == network.uuid;
  request.quality_runs =
      exportQualityRuns(network, openNetwork ? hydraulicData->simulationQualityRunOptions() : keptRuns);
  const EpanetResultInp result = EpanetRunner().retrieveInp(request);
  if (!result.status.success) {
    const QString text = exportFailureText(result.status);
    qWarning().noquote() << "EPANET INP export failed:" << text;
    showMessageBox(window, QMessageBox::Critical, tr("EPANET export failed"), text);
    return;
  }
  if (result.inp_text.isEmpty()) {
    const QString text = QStringLiteral("EPANET generated an empty INP document.");
    qWarning().noquote() << text;
    showMessageBox(window, QMessageBox::Critical, tr("EPANET export failed"), text);
    return;
  }

  const velto::config::FileSaveResult saved = velto::config::saveFileChecked(path, result.inp_text.toUtf8());
  if (!saved.saved) {
    const QString text =
        saved.diskFull
            ? tr("Could not write the INP file: the disk is full. Free some space on it, then export "
                 "again; %1.")
                  .arg(QFileInfo::exists(path) ? tr("the existing file was left as it was")
                                               : tr("no file was made"))
            : tr("Could not write the INP file:\n%1").arg(saved.error);
    showMessageBox(window, QMessageBox::Critical, tr("EPANET export failed"), text);
  }
}

}  // namespace velto::app
