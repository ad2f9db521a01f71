// The formatted results report EN_report writes: energy usage and the node and link tables of
// every reporting period.
#pragma once

#include "project.h"

namespace velto::epanet {

// Keeps the current solution when its time is a reporting time.
void recordReportPeriod(Project& p, long time);

// After a quality run's step to `time`: keeps the simulated quality of a reporting period, when
// the run was started with the save flag (reportQuality).
void recordReportQuality(Project& p, long time);

// Writes the report through the project's report destination.
void writeResultsReport(Project& p);

}  // namespace velto::epanet
