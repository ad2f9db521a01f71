// The formatted results report EN_report writes: energy usage and the node and link tables of
// every reporting period.
#pragma once

#include <cstddef>
#include <vector>

#include "project.h"
#include "spill_bytes.h"

namespace velto::epanet {

// The quality a saving quality run keeps for the report, one record a reporting time in time
// order: a small run's in memory, a long run's of a large network past the spill limit in a
// scratch file, read back when a report asks for them.
class ReportQualityStore {
public:
  // `rates`: the links' reaction rates are kept too (a chemical's run; other runs have none).
  ReportQualityStore(int nodes, int links, bool rates);

  // The record of `time` to fill: the one filled last when it is of the same time, else a new one
  // (what was filled before is kept then). Null when keeping it failed: the store then has lost
  // records (failed()).
  ReportQuality* record(long time);
  bool failed() const { return failed_; }

  // Reads the records back in time order.
  class Reader {
  public:
    explicit Reader(const ReportQualityStore& store) : store_(store), kept_(store.bytes) {}
    // The next record, valid until the next call; null after the last.
    const ReportQuality* next();
    // A kept record could not be read back.
    bool failed() const { return failed_; }

  private:
    const ReportQualityStore& store_;
    SpillReader kept_;
    long read_ = 0;
    bool latestRead_ = false;
    bool failed_ = false;
    ReportQuality record_;
  };

  // The records before the one filled last.
  SpillBytes bytes;

private:
  std::size_t recordSize() const;
  bool keepLatest();

  int nodes_ = 0, links_ = 0;
  int rates_ = 0;  // reaction rates a record holds: one a link, or none
  long kept_ = 0;  // records in `bytes`
  bool hasLatest_ = false;
  bool failed_ = false;
  ReportQuality latest_;
  std::vector<unsigned char> packed_;
};

// At the start of a quality run: with `save` the run keeps the reporting periods' quality of
// nodes and links; without, the saved results are gone and EN_report has nothing to write.
void startReportQuality(Project& p, bool save);

// After a quality run's step to `time`: keeps the simulated quality of a reporting period, when
// the run was started with the save flag (reportQuality). Returns an error code: 308 when it
// cannot be kept.
int recordReportQuality(Project& p, long time);

// Writes the report through the project's report destination: the energy usage, and the tables
// of the reporting periods of the saved hydraulics file. Error 106 when the quality a saving run
// kept for them was lost.
int writeResultsReport(Project& p);

// The reporting periods of a whole run with these times.
long reportPeriodCount(const Times& tm);

}  // namespace velto::epanet
