// The formatted results report EN_report writes: energy usage and the node and link tables of
// every reporting period.
#pragma once

#include "project.h"

namespace velto::epanet {

// At the start of a quality run: with `save` the run keeps the reporting periods' quality of
// nodes when the report asks for node tables, of links when it asks for link tables; without,
// the saved results are gone and EN_report has nothing to write.
void startReportQuality(Project& p, bool save);

// After a quality run's step to `time`: keeps the simulated quality of a reporting period, when
// the run was started with the save flag (reportQuality).
void recordReportQuality(Project& p, long time);

// True when the report asks for tables whose quality the saving quality run did not keep, as
// when they were asked for only after it: EN_report then has no results to write.
bool reportQualityMissing(const Project& p);

// Writes the report through the project's report destination: the energy usage, and the tables
// of the reporting periods of the saved hydraulics file.
void writeResultsReport(Project& p);

}  // namespace velto::epanet
