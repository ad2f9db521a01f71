// Runs of the multi-species engine through its C interface, and the reference's, for the tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "json_value.h"

namespace velto::epanet::msx {
class Engine;
}

namespace velto::test {

struct MsxStepValues {
  double t = 0.0;
  double tleft = 0.0;
  int code = 0;
  std::vector<std::vector<double>> node, link;  // [entity][species]
};

struct MsxRun {
  int enOpen = 0, open = 0, hydfile = 0, init = 0, close = 0, enClose = 0;
  int species = 0;
  MsxStepValues initial;  // read after MSXinit, before the first step
  std::vector<MsxStepValues> steps;
  std::vector<double> ratios;  // per species, after the last step
};

// Our run over `hydFile`: MSXENopen, MSXopen, MSXusehydfile, MSXinit(1), every MSXgetqual, MSXstep
// to the end with every MSXgetqual, the mass-balance ratios, MSXclose, MSXENclose. With `every`
// above 1 only every nth step and the last are kept, as the reference's "msx --every n" keeps them.
// `setUp`, when given, sets the open model's engine up before the run.
MsxRun runOurMsx(const std::string& inp, const std::string& msx, const std::string& hydFile,
                 const std::string& report = "", int every = 1,
                 const std::function<void(epanet::msx::Engine&)>& setUp = {});

// The reference's periods of `inp` as our hydraulics file at `hydFile`; false when the reference
// could not give them (the reason in `error`).
bool writeReferenceHydraulics(const std::string& inp, const std::string& hydFile, std::string& error);

// Our toolkit's own hydraulics of `inp` (EN_solveH, EN_savehydfile) at `hydFile`: 0 or the code.
int writeOwnHydraulics(const std::string& inp, const std::string& hydFile);

// Writes `text` to `path`.
void writeMsxText(const std::string& path, const std::string& text);
std::string readMsxText(const std::string& path);

// Mass the reference's run drops from one link's species in one step without any reaction that
// could remove it (a documented difference, see the cases that name one). From that step on,
// ours less the drop is compared; the drop must be a loss of the reference's, and ours must not
// fall in that step.
struct MsxReferenceDrop {
  std::string linkId;
  std::size_t species = 0;  // 1-based, as the engines number them
  double time = 0.0;        // the end of the step in which the reference drops
};

// Counts the values of our run that differ from the reference's document ("msx" command) by
// more than 0.01 + 0.001 x |reference|, describing the first few in `report`; step times and
// codes must be identical. The nodes read before the first step are compared too; the links are
// not, as the reference reads them as the mean of their end nodes then (see
// EpanetMsxReference.LinkReadBeforeTheFirstStepHoldsItsInitialWater).
int compareMsxRuns(const MsxRun& ours, const Json& reference, std::string& report,
                   const std::vector<MsxReferenceDrop>& drops = {});

}  // namespace velto::test
