// The values of the current hydraulic solution that the EN_ getters report, in user units.
#pragma once

#include "project.h"

namespace velto::epanet {

struct HydraulicEngine;

// The engine holding the latest solution while its arrays still match the network: null before
// a run and for a network edited after EN_closeH, which has no solution until the solver opens
// again.
const HydraulicEngine* solvedEngine(const Project& p);

// True when `property` is a result of the hydraulic solver and a solution exists: `v` then holds
// it. False leaves the property to the getters of the input data.
bool hydraulicNodeResult(const Project& p, int index, int property, double& v);
bool hydraulicLinkResult(const Project& p, int index, int property, double& v);

// One solved period's state (1-based arrays in internal units): the solver's current one or a
// period read back from the hydraulics file.
struct SolutionView {
  const double* head = nullptr;
  const double* demand = nullptr;
  const double* flow = nullptr;
  const double* setting = nullptr;
  const int* status = nullptr;
};

// As above for the properties a period's state gives: node demand, head and pressure; link flow,
// velocity, head loss, status and setting.
bool solutionNodeResult(const Project& p, const SolutionView& s, int index, int property, double& v);
bool solutionLinkResult(const Project& p, const SolutionView& s, int index, int property, double& v);

// The hydraulic period a quality run over saved hydraulics has reached and its end (the hydraulic
// time a quality run reports), while it is the current state. False otherwise.
bool qualityRunSolution(const Project& p, SolutionView& s, long& time);

// EN_STATUS and EN_SETTING set while the solver is open change the current status or setting.
// Returns true (with `code`) when the solver took the change.
bool setHydraulicLinkValue(Project& p, int index, int property, double value, int& code);

// Leakage parameters changed while the solver is open take effect at the next period.
void noteLeakageChange(Project& p);

}  // namespace velto::epanet
