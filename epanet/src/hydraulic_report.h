// The hydraulic status report: the lines the solver writes through the report callback (report
// option STATUS YES or FULL) and its warnings.
#pragma once

#include <string>
#include <string_view>

#include "hydraulic_engine.h"

namespace velto::epanet {

// "Analysis begun" with the date and time, when the solver opens (whatever the status option).
void writeAnalysisBegun(Project& p);

// "Hydraulic Status:" and its rule, when a run starts.
void writeStatusHeader(Project& p);

// The period's result: balanced or not, tanks that changed state and links that changed status.
void writeHydraulicStatus(Project& p, HydraulicEngine& e, int iterations, double relativeError);

// The run's averaged inflows and outflows, when the last period has been solved.
void writeFlowBalance(Project& p, const HydraulicEngine& e);

// A status report line with the time in front: "  %10s: text".
void writeTimedLine(Project& p, long seconds, std::string_view text);

// The word for a link status in the status report ("open", "temporarily closed", ...).
const char* linkStatusText(int status);
const char* linkTypeText(int type);

}  // namespace velto::epanet
