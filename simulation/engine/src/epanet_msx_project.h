#pragma once

// One multi-species analysis over hydraulics a run has already solved and saved: the INP snapshot
// and the model's EPANET-MSX text written to a private temporary folder, the engine opened on them
// reusing the saved hydraulics, stepped to the end, and after every step each reported species
// read at every junction, reservoir, tank, pipe, pump and valve; after the last step each reported
// species' mass-balance ratio.
//
// The engine's C interface has no project handle, so one model is open per process: every run
// holds one process-wide mutex from opening the engine to closing it.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/msx_run_options.h>
#include <velto/simulation/msx_simulation_result.h>

#include <QString>

namespace velto::simulation {

// The engine calls the run makes, the real engine's by default; tests give their own table.
struct EpanetMsxFunctions {
  int (*enOpen)(const char* inpFile, const char* rptFile, const char* outFile);
  int (*open)(const char* msxFile);
  int (*useHydFile)(const char* hydFile);
  int (*getCount)(int type, int* count);
  int (*getIdLen)(int type, int index, int* length);
  int (*getId)(int type, int index, char* id, int length);
  int (*init)(int saveFlag);
  int (*step)(double* t, double* tleft);
  int (*getQual)(int type, int index, int species, double* value);
  int (*close)();
  int (*enClose)();
  int (*getNodeIndex)(const char* id, int* index);
  int (*getLinkIndex)(const char* id, int* index);
  int (*getMassBalanceRatio)(int species, double* ratio);
};

// The table of the engine built into this program.
const EpanetMsxFunctions& epanetMsxEngineFunctions();

class EpanetMsxProject {
public:
  explicit EpanetMsxProject(const EpanetMsxFunctions& functions = epanetMsxEngineFunctions())
      : functions_(functions) {}

  // Resets and fills `timeline` (a valid start time in it is kept, else the current UTC time is
  // taken). Returns a success also when cancelled (then `cancelled` is set), else the failure
  // that decided the run, which is also the timeline's status. `inpText` and `hydraulicsFile`
  // must come from the same hydraulic run.
  HydraulicSimulationStatus run(const velto::model::NetworkHydraulic& network,
                                const MultiSpeciesRunOptions& options, const QString& inpText,
                                const QString& hydraulicsFile, MultiSpeciesSimulationResultTimeline& timeline,
                                const EpanetCancelCallback& cancel, bool& cancelled) const;

private:
  const EpanetMsxFunctions& functions_;
};

}  // namespace velto::simulation
