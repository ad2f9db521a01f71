#pragma once

// The failure builders of one entity record while the builder adds it: toolkit codes go through
// the return-code rule, the builder's own checks become plain failures.

#include "epanet_project.h"
#include "epanet_status_helpers.h"

namespace velto::simulation {

template <class Record>
struct EpanetBuildStep {
  EpanetProject& project;
  const Record& record;
  HydraulicSimulationStatusEnums::Stage stage;
  HydraulicSimulationStatusEnums::EntityType entityType;

  HydraulicSimulationStatus call(int code, HydraulicSimulationStatusEnums::Operation operation,
                                 const char* function, const char* message) const {
    if (code == 0) {
      return HydraulicSimulationStatus{};  // the common case, without building any text
    }
    return processEpanetReturnCode(project, code, stage, operation, QString::fromLatin1(function), entityType,
                                   record.id, record.uuid, QString::fromLatin1(message));
  }
  HydraulicSimulationStatus fail(HydraulicSimulationStatusEnums::Operation operation,
                                 const char* message) const {
    return makeEpanetStatus(stage, operation, entityType, record.id, record.uuid,
                            QString::fromLatin1(message));
  }
  HydraulicSimulationStatus setLinkValue(int index, int property, double value, const char* function,
                                         const char* message) const {
    return call(EN_setlinkvalue(project.handle(), index, property, value),
                HydraulicSimulationStatusEnums::Operation::SetEntityMetadata, function, message);
  }
};

}  // namespace velto::simulation
