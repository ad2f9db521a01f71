#pragma once

// The hydraulics file: the solved periods of a hydraulic run, saved for a later water-quality run
// (over the same project or another one that reads the file).
//
// Layout (version 1). Every number is 4 bytes, little-endian; values are in the toolkit's
// internal units (ft, cfs, s) and, like the reference engine's file, single precision.
//
//   header   char[8]  "VELTOHYD"
//            int32    version (1)
//            int32    node count, link count, tank count (tanks and reservoirs), pump count,
//                     valve count
//            int32    simulation duration (s)
//   periods  one record per solved hydraulic period, in time order, until the end of the file:
//            int32    time of the period (s)
//            int32    length of the period (s); 0 for the last period of the run
//            float32  node demand [node count]  total outflow at each node: consumer demand,
//                                               emitter and leakage flow (cfs)
//            float32  node head [node count]    (ft)
//            float32  link flow [link count]    (cfs)
//            int32    link status [link count]  the solver's status code (StatusCode)
//            float32  link setting [link count] (internal units)
//
// Nodes and links are in toolkit index order. A reader checks the counts against its network
// and reads the periods one after another.
//
// A run's own file held in memory stores less: each period is led by an int32 count of the links
// whose status or setting changed since the period before, and holds only those (index, status,
// setting), or all of them when most changed (count -1); a long run's periods then touch fewer
// pages. Saved or spilled to a scratch file, it is written whole, in the layout above.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "spill_bytes.h"

namespace velto::epanet {

struct Project;

// Called by the hydraulic time loop when a run that saves its results starts (EN_initH with the
// save flag): starts a new file. Returns an error code, 0 on success.
int beginHydraulicsFile(Project& p);

// Called by the hydraulic time loop once the length of the period just solved is known (in
// EN_nextH): appends the project's current solution (Project::hsol) as a period of `length`
// seconds. `length` is 0 for the last period. Returns an error code, 0 on success.
int appendHydraulicPeriod(Project& p, long length);

// One period of the file, 1-based arrays like the network's.
struct HydraulicPeriod {
  long time = 0;
  long length = 0;
  std::vector<double> demand, head, flow, setting;
  std::vector<int> status;
};

// Bytes of a run's own hydraulics kept in memory before they go to a scratch file.
inline constexpr std::size_t kHydraulicsMemoryLimit = kSpillMemoryLimit;

// A project's hydraulics file: what its own saving run writes, or a file named by
// EN_usehydfile. A run's own file is kept in memory for the analyses that follow it in the same
// project (no disk traffic); one that outgrows its memory limit goes on in a scratch file.
// Its bytes are in `stream` (a scratch file or the named one) or `memory`.
struct HydraulicsFile : SpillBytes {
  bool external = false;  // the file came from EN_usehydfile
  bool complete = false;  // its last period (length 0) is written
  long periods = 0;
  std::vector<unsigned char> record;  // one period as written, reused from period to period
  // The link statuses and settings of the last period in memory, packed as in the file, and the
  // current period's, packed to be compared with them.
  std::vector<unsigned char> lastLinkState, linkState;
};

// Copies the project's saved hydraulics to `path`. Error 104 when none are saved, 305 when the
// file cannot be written.
int saveHydraulicsFile(Project& p, const std::string& path);

// Makes `path` the hydraulics of the project's next quality runs after checking that it fits
// the network: 305 cannot open, 306 does not fit the network, 307 cannot be read.
int useHydraulicsFile(Project& p, const std::string& path);

// True when the project holds a complete hydraulics file for a quality run.
bool hasHydraulicsFile(const Project& p);

// Reads the periods of a project's hydraulics file from its start.
class HydraulicsFileReader {
public:
  // Error 307 when the file's header cannot be read or 306 when it does not fit the network.
  int open(const Project& p);
  // Reads the next period; false at the end of the file or when a record is cut short. Without
  // `values`, only the period's time and length are taken (the record is read and checked alike).
  bool next(HydraulicPeriod& period, bool values = true);

private:
  bool read(unsigned char* data, std::size_t n);

  std::shared_ptr<const HydraulicsFile> file_;  // kept alive while read, whatever the project does
  std::FILE* stream_ = nullptr;
  std::size_t chunk_ = 0, offset_ = 0;    // read position in the file's memory
  std::vector<unsigned char> linkState_;  // in memory: the statuses and settings in force, packed
  int nodes_ = 0;
  int links_ = 0;
  std::vector<unsigned char> record_;
};

}  // namespace velto::epanet
