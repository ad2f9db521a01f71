#pragma once

// Shared by the tests of the simulation manager, its dialog and its diagnostics: small networks
// read by the real importer, diagnostics and timelines made by hand, and the message boxes that
// are open.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace velto::test {

// The network of an input file's text read by the importer (a test failure when it does not import).
model::NetworkHydraulic inpTextModel(const QByteArray& text);
// A small CMH network read by the importer: reservoir R1, junction J1, tank T1, pipes P1 and P2.
model::NetworkHydraulic smallNetwork();

// The network of a shared input file read by the importer (a test failure when it does not import).
model::NetworkHydraulic sharedNetworkModel(const QString& fileName);

QUuid uuidOfId(const model::NetworkHydraulic& network, const QString& id);

simulation::HydraulicSimulationDiagnostic diagnostic(
    simulation::HydraulicSimulationDiagnosticSeverity severity,
    simulation::HydraulicSimulationStatusEnums::EntityType type, const QString& id, const QUuid& uuid,
    const QString& message);

// A valid timeline of `steps` hourly results.
simulation::HydraulicSimulationResultTimeline hourlyTimeline(int steps);

// The visible message boxes, oldest first.
QList<QMessageBox*> openMessageBoxes();
// Closes every message box and lets the deferred deletions run.
void closeMessageBoxes();

// A worker start for the simulation manager that leaves the thread as `QThread::start` does when
// the system refuses a new thread (neither running nor finished) while `*refuse` holds.
inline std::function<void(QThread&)> threadStartRefusedWhile(std::shared_ptr<bool> refuse) {
  return [refuse](QThread& thread) {
    if (!*refuse) {
      thread.start();
    }
  };
}

}  // namespace velto::test
