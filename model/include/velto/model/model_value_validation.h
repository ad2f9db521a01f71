#pragma once

// Value rules of model records (finite, not negative, positive, ranges, integer bounds, ordered
// curve abscissas, tank levels and material ages) and of a whole network. Every rule runs; every
// violation is one issue. References between records are not checked here (model_validation.h).
// All functions are pure and may run on any thread.

#include <velto/model/model_validation_report.h>
#include <velto/model/network_hydraulic.h>

namespace velto::model {

// The issues of one entity record, under its entity path (kind word and UUID, such as
// pipe[U].diameter_mm).
ModelValidationReport validateHydraulicEntityValues(const HydraulicNodeJunction& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicNodeReservoir& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicNodeTank& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicDemandPoint& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicLinkPipe& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicLinkPump& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicLinkValve& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicPatternTime& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicPipeMaterial& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurveTankVolume& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurvePumpHead& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurvePumpEfficiency& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurveValveHeadloss& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurveValveCharacteristic& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurveGeneric& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicControlSimple& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicControlRule& record);
ModelValidationReport validateHydraulicEntityValues(const HydraulicMapLabel& record);

// The value issues of the network's own settings (time settings, options, report options,
// multi-species model and map backdrop), without its records.
ModelValidationReport validateHydraulicRootValues(const NetworkHydraulic& network);

// The value issues of a whole network: time settings, options, report options, multi-species
// model, every record (disabled ones included) and the map backdrop, in that order.
ModelValidationReport validateHydraulicValues(const NetworkHydraulic& network);

}  // namespace velto::model
