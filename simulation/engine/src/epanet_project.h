#pragma once

// The owner of one toolkit project handle and of the diagnostics recorded against that project
// while the engine works with it. Every configurator, solver and reader receives the project and
// makes its toolkit calls through handle().

#include <velto/simulation/hydraulic_simulation_status.h>

#include <velto_epanet.h>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velto::simulation {

class EpanetProject {
public:
  EpanetProject() = default;
  // Closes the handle when an input file was opened into it, then deletes it.
  ~EpanetProject();
  EpanetProject(const EpanetProject&) = delete;
  EpanetProject& operator=(const EpanetProject&) = delete;

  // Creates the toolkit project; a project that already has a handle refuses with
  // "EPANET project already exists" and keeps its handle.
  HydraulicSimulationStatus create();
  // Creates the project and reads the input file at path into it (warnings count as success).
  HydraulicSimulationStatus openInput(const QString& path);
  // The same for the file's text, read already; `name` is the file's, for the failure. `stop`
  // is asked at every line the toolkit reads; once it said yes the reading ends in failure.
  HydraulicSimulationStatus openInputText(const QByteArray& text, const QString& name,
                                          const std::function<bool()>& stop);

  // The raw handle; toolkit calls that change the project are allowed also on a const project.
  EN_Project handle() const { return handle_; }
  bool inputOpened() const { return inputOpened_; }

  const QList<HydraulicSimulationDiagnostic>& diagnostics() const { return diagnostics_; }
  // Recording a toolkit warning is not a change of the project as the engine sees it, so readers
  // that hold a const project still record on it.
  void appendDiagnostic(const HydraulicSimulationDiagnostic& diagnostic) const;

  // The toolkit's text for a code: null for 0, "Unknown EPANET error code %1" when it has none.
  QString errorMessage(int code) const;

  // Where the saved hydraulics end when the toolkit halted them before the run's duration: the
  // quality analyses over them end there too.
  std::optional<qint64> hydraulicsHaltedAt() const { return hydraulicsHaltedAt_; }
  void setHydraulicsHaltedAt(std::optional<qint64> timeS) { hydraulicsHaltedAt_ = timeS; }

private:
  template <class Open>
  HydraulicSimulationStatus open(const QString& name, Open openCall);

  EN_Project handle_ = nullptr;
  bool inputOpened_ = false;
  mutable QList<HydraulicSimulationDiagnostic> diagnostics_;
  std::optional<qint64> hydraulicsHaltedAt_;
};

}  // namespace velto::simulation
