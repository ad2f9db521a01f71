// The Newton (gradient) solver of one hydraulic period in solver units: head-loss coefficients,
// the linear system, link status checks, and the emitter, pressure-driven demand and leakage flows.
#pragma once

#include "hydraulic_engine.h"

namespace velto::epanet {

// Lays out the sparse matrix for the network's topology. Returns 0 or 101.
int analyseTopology(Project& p, HydraulicEngine& e);
// Leaves the solver of the project's last run to the next one, when that run analysed a topology
// of its own: called once the run's solver is no longer used (its engine closed or replaced).
void keepMatrixLayout(Project& p);

void headlosscoeffs(Project& p, HydraulicEngine& e);
void matrixcoeffs(Project& p, HydraulicEngine& e);

void emitterheadloss(const Project& p, const HydraulicEngine& e, int i, double& hloss, double& hgrad);
void demandheadloss(const HydraulicEngine& e, int i, double dp, double n, double& hloss, double& hgrad);
void addlowerbarrier(const SolverModel& m, double dq, double& hloss, double& hgrad);
void addupperbarrier(const SolverModel& m, double dq, double& hloss, double& hgrad);

int openleakage(Project& p, HydraulicEngine& e);
void leakagecoeffs(const Project& p, HydraulicEngine& e);
double leakageflowchange(const Project& p, HydraulicEngine& e, int i);
int leakagehasconverged(const Project& p, const HydraulicEngine& e);

// Solves the current period; 0, or 110 when the matrix is ill-conditioned.
int hydsolve(Project& p, HydraulicEngine& e, int& iterations, double& relativeError);
int valvestatus(Project& p, HydraulicEngine& e);
int linkstatus(Project& p, HydraulicEngine& e);

// State copies between internal and solver units.
void loadhydraulicsolverstate(const Project& p, HydraulicEngine& e);
void savehydraulicsolverstate(const Project& p, HydraulicEngine& e);

// Recomputes the scaled settings of every link from the current LinkSetting values.
void compileAllSettings(Project& p, HydraulicEngine& e);

// Writes a line of the status report (report option STATUS YES or FULL).
void writeStatusLine(Project& p, const HydraulicEngine& e, const std::string& text);
std::string clockTime(long seconds);

}  // namespace velto::epanet
