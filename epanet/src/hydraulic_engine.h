// The hydraulic solver of one project: its scaled solver model, the state of the current
// hydraulic period and the time loop's bookkeeping. It exists from EN_openH to EN_closeH.
#pragma once

#include <velto/epanet/sparse_solver.h>

#include <array>
#include <vector>

#include "network.h"
#include "project.h"

namespace velto::epanet {

// A head curve (pump head or GPV head loss) as per-segment intercepts and slopes in solver units.
struct SolverCurve {
  int Npts = 0;  // 0: not compiled or out of date
  int Capacity = 0;
  std::vector<double> X;
  std::vector<double> Intercept;
  std::vector<double> Slope;
};

// Everything the Newton iteration reads, divided by the head scale H and the flow scale Q.
struct SolverModel {
  double HeadScale = 1.0;
  double FlowScale = 1.0;
  double FlowScaleLinear = 1.0;
  double FlowScaleSquared = 1.0;
  double FlowScaleHexp = 1.0;

  std::vector<double> SolverElevation;  // per node
  // Per node its elevation as the network holds it (ft): each period's check for negative
  // pressures reads it here rather than from the nodes' records.
  std::vector<double> Elevation;
  std::vector<double> SolverEmitterCoeff;  // per node
  std::vector<double> SolverDemandBase;    // per node
  // Counts the compilations of link coefficients, so that copies of them know when to refresh.
  unsigned long LinkRevision = 0;
  std::vector<double> SolverPipeResistance;
  std::vector<double> SolverMinorLoss;
  std::vector<double> SolverViscosityDiameter;
  std::vector<double> SolverSetting;
  std::vector<double> SolverValveCoeff;
  std::vector<double> SolverPumpShutoffHead;
  std::vector<double> SolverPumpResistance;
  std::vector<double> SolverPumpMaxHead;
  std::vector<double> SolverControlGrade;
  int SolverControlCapacity = 0;
  std::vector<SolverCurve> SolverCurves;
  int SolverCurveCapacity = 0;
  double CurveHeadScale = 0.0;
  double CurveFlowScale = 0.0;
  double CurveUcfHead = 0.0;
  double CurveUcfFlow = 0.0;

  double SolverHtol = 0.0;
  double SolverQtol = 0.0;
  double SolverRQtol = 0.0;
  double SolverPmin = 0.0;
  double SolverPreq = 0.0;
  double SolverPdiff = 0.0;
  double SolverFlowChangeLimit = 0.0;
  double SolverHeadErrorLimit = 0.0;
  double SolverHacc = 0.0;
  double SolverTinyFlow = 0.0;
  double SolverPdaQtol = 0.0;
  double SolverBigHead = 0.0;
  double SolverTinyResistance = 0.0;
  double SolverCsmall = 0.0;
  double SolverCbig = 0.0;
  double SolverCbigConductance = 0.0;
  double SolverCsmallConductance = 0.0;
  double SolverBarrierSlope = 0.0;
  double SolverBarrierOffset = 0.0;

  // Per link: its pump record (0 for other links), and the pipe data its resistance was last
  // computed from (length, diameter, roughness, formula), so that an unchanged pipe is not
  // computed again.
  std::vector<int> PumpOfLink;
  std::vector<std::array<double, 4>> ResistanceInputs;

  // Compact copies of what every trial reads, kept apart from the network's larger records.
  std::vector<int> LinkType, LinkN1, LinkN2;
  // The links whose status the trials' status check can change, ascending: all but the plain
  // pipes between two junctions, which no check closes or opens.
  std::vector<int> StatusLinks;
  // The links with an end at a tank or reservoir, ascending.
  std::vector<int> FixedGradeLinks;
  // Darcy-Weisbach pipes (zero for other links and formulas): 1 / SolverViscosityDiameter,
  // roughness over diameter / 3.7, the cubic of the transitional flows and DwReynoldsPerFlow /
  // darcy_weisbach::kLaminarLimit.
  std::vector<double> DwReynoldsPerFlow;
  std::vector<double> DwRoughnessTerm;
  std::vector<std::array<double, 4>> DwTransition;
  std::vector<double> DwTransitionPerFlow;
  std::vector<int> EmitterJunctions;  // junctions with an emitter
};

// Fixed-area and variable-area leakage of one junction: scaled flows and resistances.
struct LeakageRecord {
  double qfa = 0.0;
  double qva = 0.0;
  double cfa = 0.0;
  double cva = 0.0;
};

// Cumulative energy use of one pump.
struct PumpEnergy {
  double TimeOnLine = 0.0;  // hours
  double Efficiency = 0.0;  // efficiency (fraction) x hours
  double KwHrsPerVol = 0.0;
  double KwHrs = 0.0;
  double MaxKwatts = 0.0;
  double TotalCost = 0.0;
};

// A pump's power as its period was solved, which the period's energy is accounted at.
struct PumpPeriodPower {
  bool online = false;
  double kw = 0.0;
  double efficiency = 0.0;
  double flow = 0.0;  // cfs, at least the zero flow
};

// Volumes (ft3) that crossed the network's boundary over the run.
struct FlowBalance {
  double totalInflow = 0.0;
  double totalOutflow = 0.0;
  double consumerDemand = 0.0;
  double emitterDemand = 0.0;
  double leakageDemand = 0.0;
  double deficitDemand = 0.0;
  double storageDemand = 0.0;
};

// An analysed sparse solver and the topology it was analysed for (junction-to-junction links).
struct MatrixLayout {
  int junctions = 0;
  std::vector<sparse::LinkEnds> ends;
  sparse::SparseSolver solver;
};

struct HydraulicEngine {
  SolverModel model;

  // Linear system on the junction heads: the sparse solver's unknown i is junction i + 1.
  sparse::SparseSolver matrix;
  // The topology `matrix` was analysed for by this run (none when it took the project's last
  // layout), which keepMatrixLayout leaves to the project with the solver.
  bool newLayout = false;
  int layoutJunctions = 0;
  std::vector<sparse::LinkEnds> layoutEnds;
  std::vector<int> linkSlot;  // per link: its off-diagonal entry, -1 when an end has a fixed head
  // Per link its end nodes and its slot side by side, for the matrix assembly: one array in place
  // of three leaves the assembly loop's other pointers in registers.
  struct LinkPlace {
    int n1, n2, slot;
  };
  std::vector<LinkPlace> linkPlace;
  std::vector<int> unpairedLinks;  // ascending: the links without a slot
  // The links at each node, for the report of disconnected nodes: built the first time a period
  // warns, and kept, since the network's structure stays as it is while hydraulics are open.
  NodeLinkLists adjacentLinks;
  std::vector<double> Aii, Aij, F;
  std::vector<double> P, Y, Xflow;
  // Scratch of the head-loss pass: the links that are not open Hazen-Williams pipes, which holds
  // while the links' statuses and types are those it was drawn up for.
  std::vector<int> otherLink;
  std::vector<int> constHpLinks;  // scratch of the flow update: the constant-power pumps' links
  std::vector<int> batchStatus, batchType;

  // The hydraulic state in internal units (ft, cfs).
  std::vector<double> NodeHead, NodeDemand, FullDemand, DemandFlow, EmitterFlow, LeakageFlow;
  std::vector<double> LinkFlow, LinkSetting;
  std::vector<int> LinkStatus, OldStatus;
  std::vector<double> TankVolume;      // per tank record
  std::vector<int> TankStatus;         // per tank record, as last reported (-1: not yet)
  std::vector<double> patternFactors;  // scratch of a period's demands: per pattern its factor
  // The junctions' demand categories packed together (junction i's in [start[i], start[i + 1])),
  // taken from the network when a run begins and again after the network's demands change: the
  // nodes' records and their lists lie far apart in memory, and each period sums them all.
  struct DemandTable {
    bool taken = false;
    std::uint64_t revision = 0;
    std::vector<int> start;
    std::vector<double> base;
    std::vector<int> pattern;
  };
  DemandTable demandTable;

  // The same state in solver units during a solve.
  std::vector<double> SolverNodeHead, SolverNodeDemand, SolverFullDemand, SolverDemandFlow, SolverEmitterFlow,
      SolverLeakageFlow, SolverLinkFlow;
  // Set from the first solve with an emitter (with leakage) on: until then the emitter (leakage)
  // flows are zero in both the state and the solver's copy, which no solve changes, so that
  // copying them between the two is skipped.
  bool emitterFlowsCopied = false;
  bool leakageFlowsCopied = false;

  std::vector<LeakageRecord> leakage;  // per junction
  bool hasLeakage = false;
  bool leakageChanged = false;
  double RelaxFactor = 1.0;

  // Time loop.
  long Htime = 0;
  long Rtime = 0;
  bool Haltflag = false;
  // The shortest time until a tank fills or empties at the current flows, no longer than the
  // hydraulic step, and that tank's node (0 when none is that close): EN_NEXTEVENT(TANK).
  long NextEvent = 0;
  int NextEventTank = 0;
  bool initialised = false;
  bool saving = false;

  // Statistics of the last solve.
  int Iterations = 0;
  double RelativeError = 0.0;
  double MaxHeadError = 0.0;
  double MaxFlowChange = 0.0;
  int DeficientNodes = 0;
  double DemandReduction = 0.0;
  double LeakageLoss = 0.0;  // percent of the inflow, latest period

  std::vector<PumpEnergy> energy;            // per pump record
  std::vector<PumpPeriodPower> periodPower;  // per pump record, the period last solved
  // Per pump record: its last step in this solve left a rounding-level flow and was halved.
  std::vector<char> PumpLandedAtZero;
  double Emax = 0.0;  // peak total pump power (kW)
  FlowBalance balance;
  long balanceTime = 0;
};

}  // namespace velto::epanet
