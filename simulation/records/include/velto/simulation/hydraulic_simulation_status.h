#pragma once

// The outcome of one engine step and the user-visible problem records built from it. Every step
// of validation, project set-up, toolkit calls, result reads and time loops returns a status; a
// status never travels as an exception. Plain copyable values.

#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

namespace velto {
namespace simulation {

// Registered with the meta-object system: the diagnostics view and the inspectors print these
// values by their enumerator names, so the names, their order and their values are an interface.
namespace HydraulicSimulationStatusEnums {
Q_NAMESPACE

enum class Stage : qint32 {
  None = 0,
  CreateBackendContext,
  InitializeSimulation,
  ConfigureOptions,
  BuildNetwork,
  AddPattern,
  AddCurve,
  AddReservoir,
  AddJunction,
  AddTank,
  AddPipe,
  AddPump,
  AddValve,
  AddControl,
  AddRule,
  RunHydraulics,
  RunQuality,
  ReadResults,
  ReadJunctionResults,
  ReadReservoirResults,
  ReadTankResults,
  ReadPipeResults,
  ReadPumpResults,
  ReadValveResults,
  ReadStatistics,
  ReadEnergyUsage,
  CloseHydraulics,
  CloseQuality,
  SaveHydraulics,
  GenerateReport,
  Cleanup,
  ReadNextEvent,
  OpenInput,
  ReadInput,
};
Q_ENUM_NS(Stage)

enum class Operation : qint32 {
  None = 0,
  CreateBackendContext,
  DestroyBackendContext,
  Initialize,
  SetMetadata,
  ConfigureTime,
  ConfigureHydraulics,
  ConfigureQuality,
  ConfigureMultiSpecies,
  ConfigureReport,
  AddPattern,
  AddCurve,
  AddNode,
  AddDemand,
  AddLink,
  AddControl,
  AddRule,
  SetEntityMetadata,
  SetEntityGeometry,
  OpenHydraulics,
  InitializeHydraulics,
  RunHydraulics,
  AdvanceHydraulics,
  CloseHydraulics,
  SaveHydraulics,
  OpenQuality,
  InitializeQuality,
  RunQuality,
  AdvanceQuality,
  StepQuality,
  CloseQuality,
  OpenMultiSpecies,
  InitializeMultiSpecies,
  RunMultiSpecies,
  StepMultiSpecies,
  CloseMultiSpecies,
  GenerateReport,
  ResolveEntity,
  ReadNodeResult,
  ReadLinkResult,
  ReadStatistic,
  ReadBackendError,
  ReadNextEvent,
  OpenInput,
  ReadInput,
};
Q_ENUM_NS(Operation)

enum class Property : qint32 {
  None = 0,
  Elevation,
  Demand,
  DemandDeficit,
  Emitter,
  Leakage,
  Head,
  Pressure,
  Level,
  Volume,
  Flow,
  Velocity,
  Headloss,
  Quality,
  SourceMass,
  Status,
  Setting,
  Energy,
  Efficiency,
  InitialStatus,
};
Q_ENUM_NS(Property)

enum class EntityType : qint32 {
  None = 0,
  Project,
  Network,
  Node,
  Junction,
  Reservoir,
  Tank,
  Link,
  Pipe,
  Pump,
  Valve,
  Pattern,
  Curve,
  Control,
  Rule,
  HydraulicSolver,
  QualitySolver,
  MultiSpeciesSolver,
  Report,
  Result,
  DemandPoint,
};
Q_ENUM_NS(EntityType)

}  // namespace HydraulicSimulationStatusEnums

enum class HydraulicSimulationDiagnosticSeverity : qint32 { Info = 0, Warning = 1, Error = 2, Fatal = 3 };

// "Info", "Warning", "Error", "Fatal"; "Unknown" for any other value.
QString hydraulicSimulationDiagnosticSeverityText(HydraulicSimulationDiagnosticSeverity severity);

// The enumerator name of a value ("BuildNetwork"); empty for a value outside the enumeration.
template <class E>
QString hydraulicSimulationEnumName(E value) {
  return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}

// A default status is a success with every other field zero, null or empty.
struct HydraulicSimulationStatus {
  bool success = true;
  HydraulicSimulationStatusEnums::Stage stage = HydraulicSimulationStatusEnums::Stage::None;
  HydraulicSimulationStatusEnums::Operation operation = HydraulicSimulationStatusEnums::Operation::None;
  HydraulicSimulationStatusEnums::Property property = HydraulicSimulationStatusEnums::Property::None;
  HydraulicSimulationStatusEnums::EntityType entity_type = HydraulicSimulationStatusEnums::EntityType::None;
  QString entity_id;
  QUuid entity_uuid;
  qint32 entity_index = 0;  // 1-based toolkit index, 0 when not set
  QString message;
  QStringList details;
  QString backend;  // the engine that answered
  qint32 backend_code = 0;
  QString backend_operation;
  QString backend_message;
};

// The same fields as a status, with a severity in place of the success flag.
struct HydraulicSimulationDiagnostic {
  HydraulicSimulationDiagnosticSeverity severity = HydraulicSimulationDiagnosticSeverity::Info;
  HydraulicSimulationStatusEnums::Stage stage = HydraulicSimulationStatusEnums::Stage::None;
  HydraulicSimulationStatusEnums::Operation operation = HydraulicSimulationStatusEnums::Operation::None;
  HydraulicSimulationStatusEnums::Property property = HydraulicSimulationStatusEnums::Property::None;
  HydraulicSimulationStatusEnums::EntityType entity_type = HydraulicSimulationStatusEnums::EntityType::None;
  QString entity_id;
  QUuid entity_uuid;
  qint32 entity_index = 0;
  QString message;
  QStringList details;
  QString backend;
  qint32 backend_code = 0;
  QString backend_operation;
  QString backend_message;
};

}  // namespace simulation
}  // namespace velto
