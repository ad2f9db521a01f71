// The hydraulic time loop: opening and initialising the solver, solving one period, stepping to
// the next event (patterns, reports, tank levels, controls, rules) and closing.
#pragma once

#include "hydraulic_engine.h"

namespace velto::epanet {

// A pump held at its shutoff head carries rounding noise of either sign (about 1e-14 cfs): only a
// reverse flow beyond it means the pump cannot deliver its head.
inline constexpr double kPumpShutoffFlowNoise = 1.0e-9;

HydraulicEngine* hydraulicEngine(Project& p);

int openHydraulics(Project& p);
int initHydraulics(Project& p, int initFlag);
int runHydraulics(Project& p, long& currentTime);
int nextHydraulics(Project& p, long& tstep);
void closeHydraulics(Project& p);

// The time to the next event and what it is (EN_timetonextevent).
void nextEvent(const Project& p, int& eventType, long& duration, int& elementIndex);
// The time to the next tank event and that tank's node (EN_NEXTEVENT, EN_NEXTEVENTTANK): as the
// latest hydraulic period noted it, or as nextEvent reads it during a quality run.
void nextTankEvent(const Project& p, long& duration, int& tankNode);

// The head of a tank holding volume v (ft3).
double tankGrade(const Project& p, int tank, double v);

// A pump's current power (kW) and efficiency (fraction); for another link, the power it
// dissipates and 1.
void pumpEnergy(const Project& p, const HydraulicEngine& e, int link, double& kw, double& efficiency);
// The same at a given status, flow (cfs), head difference across the link (ft) and pump speed.
void linkPower(const Project& p, int link, int status, double flow, double headDifference, double speed,
               double& kw, double& efficiency);

// Link status and setting changes (EN_setlinkvalue while the solver is open).
void setLinkStatus(Project& p, HydraulicEngine& e, int link, int open);
void setLinkSetting(Project& p, HydraulicEngine& e, int link, double value);

}  // namespace velto::epanet
