#include "simulation_test_support.h"

#include "test_paths.h"

#include <velto/simulation/epanet_runner.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velto::test {

using namespace velto::simulation;

model::NetworkHydraulic inpTextModel(const QByteArray& text) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("network.inp"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  const EpanetResultImport result = EpanetRunner().importInp(path);
  EXPECT_TRUE(result.status.success) << result.status.message.toStdString();
  return result.network;
}

model::NetworkHydraulic smallNetwork() {
  return inpTextModel(
      "[JUNCTIONS]\n J1 10 36\n[RESERVOIRS]\n R1 60\n[TANKS]\n T1 20 5 1 10 12 0\n"
      "[PIPES]\n P1 R1 J1 1000 300 120\n P2 J1 T1 500 200 110\n"
      "[OPTIONS]\n UNITS CMH\n[TIMES]\n DURATION 2:00\n HYDRAULIC TIMESTEP 1:00\n[END]\n");
}

model::NetworkHydraulic sharedNetworkModel(const QString& fileName) {
  const auto path = sharedNetwork(fileName.toStdString());
  const EpanetResultImport result = EpanetRunner().importInp(QString::fromStdString(path.string()));
  EXPECT_TRUE(result.status.success) << result.status.message.toStdString();
  return result.network;
}

QUuid uuidOfId(const model::NetworkHydraulic& network, const QString& id) {
  for (const auto& j : network.nodes_junctions) {
    if (j.id == id) {
      return j.uuid;
    }
  }
  for (const auto& r : network.nodes_reservoirs) {
    if (r.id == id) {
      return r.uuid;
    }
  }
  for (const auto& t : network.nodes_tanks) {
    if (t.id == id) {
      return t.uuid;
    }
  }
  for (const auto& p : network.links_pipes) {
    if (p.id == id) {
      return p.uuid;
    }
  }
  ADD_FAILURE() << "no entity " << id.toStdString();
  return QUuid();
}

HydraulicSimulationDiagnostic diagnostic(HydraulicSimulationDiagnosticSeverity severity,
                                         HydraulicSimulationStatusEnums::EntityType type, const QString& id,
                                         const QUuid& uuid, const QString& message) {
  HydraulicSimulationDiagnostic d;
  d.severity = severity;
  d.entity_type = type;
  d.entity_id = id;
  d.entity_uuid = uuid;
  d.message = message;
  return d;
}

HydraulicSimulationResultTimeline hourlyTimeline(int steps) {
  HydraulicSimulationResultTimeline timeline;
  timeline.validity = HydraulicSimulationResultValidity::Valid;
  for (int i = 0; i < steps; ++i) {
    HydraulicSimulationResult step;
    step.time_s = qint64(i) * 3600;
    step.iteration_count = 2;
    timeline.results.append(step);
  }
  return timeline;
}

QList<QMessageBox*> openMessageBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
      boxes.append(box);
    }
  }
  return boxes;
}

void closeMessageBoxes() {
  for (QMessageBox* box : openMessageBoxes()) {
    box->close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace velto::test
