// EN_ entry points of the hydraulic solver, its time loop, statistics and report.
#include "api_common.h"
#include "error_codes.h"
#include "hydraulic_engine.h"
#include "hydraulic_report.h"
#include "hydraulic_time.h"
#include "hydraulics_file.h"
#include "quality.h"
#include "report.h"
#include "results_report.h"

using namespace velto::epanet;

namespace {

// Drives a hydraulic run through C functions that return integer codes, with 0 for success. The
// calls go in the order EN_openH, EN_initH, then EN_runH and EN_nextH in turn until the step is 0,
// then EN_closeH; EN_solveH makes that whole sequence itself. They share state on the project:
// OpenHflag gates init, run and next, SaveHflag gates EN_saveH and EN_report, and Warnflag carries
// a run's warnings. statisticOf reads the engine, which EN_closeH leaves in place, so figures can
// be read after closing; without an engine it gives 0, except for the mass balance, which comes
// from the project.
int statisticOf(const Project& p, int type, double& v) {
  const HydraulicEngine* e = p.hydEngine.get();
  v = 0.0;
  if (type == EN_MASSBALANCE) {
    v = qualityMassBalanceRatio(p);
    return 0;
  }
  if (e == nullptr)
    return 0;
  switch (type) {
    case EN_ITERATIONS:
      v = e->Iterations;
      break;
    case EN_RELATIVEERROR:
      v = e->RelativeError;
      break;
    case EN_MAXHEADERROR:
      v = e->MaxHeadError * p.Ucf[kHead];
      break;
    case EN_MAXFLOWCHANGE:
      v = e->MaxFlowChange * p.Ucf[kFlow];
      break;
    case EN_DEFICIENTNODES:
      v = e->DeficientNodes;
      break;
    case EN_DEMANDREDUCTION:
      v = e->DemandReduction;
      break;
    case EN_LEAKAGELOSS:
      v = e->LeakageLoss;
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

extern "C" {

// Opening and initialising must both give exactly 0 before the time loop starts. EN_closeH runs on
// success and failure alike, so OpenHflag does not stay set after a failed run.
int EN_solveH(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = EN_openH(ph);
    if (code == 0) {
      code = EN_initH(ph, EN_SAVE);
      long tstep = 0;
      if (code == 0) {
        do {
          long t = 0;
          tstep = 0;
          const int run = EN_runH(ph, &t);
          // A code up to 100 gives way to the next call's, while one above 100 is kept and ends
          // the loop here. So if EN_runH gives 4 and EN_nextH gives 0, code is 0 again.
          if (code <= 100)
            code = run;
          if (code > 100)
            break;
          const int next = EN_nextH(ph, &tstep);
          if (code <= 100)
            code = next;
        } while (tstep > 0);
      }
    }
    EN_closeH(ph);
    // The loop may have overwritten an earlier warning with 0, so the larger of code and Warnflag
    // is returned: 0 with a Warnflag of 4 gives 4.
    if (code < 100)
      code = std::max(code, p->Warnflag);
    return code;
  });
}

int EN_runproject(EN_Project ph, const char* inpFile, const char* rptFile, const char* outFile,
                  void (*pviewprog)(char*)) {
  return guarded([&]() -> int {
    (void)pviewprog;
    // An opening code below 100 counts as a warning and the solve goes ahead; its value is not
    // passed on, since EN_solveH's code is what is returned.
    if (int code = EN_open(ph, inpFile, rptFile, outFile); code != 0 && code >= 100)
      return code;
    return EN_solveH(ph);
  });
}

int EN_openH(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag)
      closeHydraulics(*p);
    // Cleared before openHydraulics is tried, so a failed opening leaves the solver closed and
    // EN_initH, EN_runH and EN_nextH refuse to work.
    p->OpenHflag = false;
    p->SaveHflag = false;
    p->qualityHydraulics = false;
    // The run takes its pumps' head curves as pump curves.
    for (int j = 1; j <= p->net.Npumps(); ++j) {
      // Curves count from 1, so an Hcurve of 0 means the pump has none and is skipped.
      if (const int c = p->net.pumps[j].Hcurve; c > 0 && c <= p->net.Ncurves())
        p->net.curves[c].Type = EN_PUMP_CURVE;
    }
    // A new run replaces the saved hydraulics of the last one; a used file stays.
    if (p->hydFile != nullptr && !p->hydFile->external)
      p->hydFile.reset();
    writeAnalysisBegun(*p);
    // The clock stays where it was until EN_initH sets it to 0.
    const long clock = p->hydEngine != nullptr ? p->hydEngine->Htime : p->idleHtime;
    const int code = openHydraulics(*p);
    if (code == 0) {
      p->OpenHflag = true;
      // openHydraulics must leave an engine behind when it returns 0, because it is used here
      // without a test.
      p->hydEngine->Htime = clock;
    }
    return code;
  });
}

int EN_initH(EN_Project ph, int initFlag) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!p->OpenHflag)
      return kErrHydraulicsNotOpened;
    // Warnings start afresh with each run; otherwise EN_solveH would return those of the run
    // before.
    p->Warnflag = 0;
    p->reportQualities.reset();
    // What a quality run kept went with the hydraulics this run replaces, unless one steps along.
    if (!p->OpenQflag)
      p->reportQuality = false;
    // The run's results hold every node and link in their present order.
    for (auto [results, count] :
         {std::pair{&p->net.nodeResults, p->net.Nnodes()}, std::pair{&p->net.linkResults, p->net.Nlinks()}}) {
      // One slot more than the count, because elements are numbered from 1. Three nodes give 0, 1,
      // 2, 3, each index mapping to itself, which EN_getresultindex then reads.
      results->resize(static_cast<std::size_t>(count) + 1);
      for (int i = 0; i <= count; ++i)
        (*results)[static_cast<std::size_t>(i)] = i;
    }
    return initHydraulics(*p, initFlag);
  });
}

int EN_runH(EN_Project ph, long* out_currentTime) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_currentTime != nullptr)
      *out_currentTime = 0;
    if (!p->OpenHflag)
      return kErrHydraulicsNotOpened;
    HydraulicEngine* e = hydraulicEngine(*p);
    // An open solver is not enough: calling EN_runH straight after EN_openH, without EN_initH, can
    // end here with the same code as a closed one.
    if (e == nullptr || !e->initialised)
      return kErrHydraulicsNotOpened;
    long t = 0;
    const int code = runHydraulics(*p, t);
    // The time is written even when the run gives a warning or an error.
    if (out_currentTime != nullptr)
      *out_currentTime = t;
    return code;
  });
}

int EN_nextH(EN_Project ph, long* out_tStep) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_tStep != nullptr)
      *out_tStep = 0;
    if (!p->OpenHflag)
      return kErrHydraulicsNotOpened;
    HydraulicEngine* e = hydraulicEngine(*p);
    if (e == nullptr || !e->initialised)
      return kErrHydraulicsNotOpened;
    long tstep = 0;
    const int code = nextHydraulics(*p, tstep);
    // A step of 0 tells the caller that the run is over; the refusals above leave it at 0 too.
    if (out_tStep != nullptr)
      *out_tStep = tstep;
    return code;
  });
}

int EN_saveH(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!p->SaveHflag)
      return kErrNoHydraulics;
    p->Nperiods = reportPeriodCount(p->times);
    writeAnalysisEnded(*p);
    return 0;
  });
}

int EN_closeH(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    // The last solution stays readable (statistics, results) until the solver opens again.
    p->OpenHflag = false;
    // Pushes out buffered report text; nothing else is released here.
    p->reportOut.flush();
    return 0;
  });
}

int EN_report(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!p->SaveHflag)
      return kErrNoResultsSaved;
    const int code = writeResultsReport(*p);
    // A report that could not be written in full is not one.
    const bool saved = !p->reportOut.isOpen() || p->reportOut.publish();
    // A failure in writing the results takes precedence over one in publishing the report, though
    // publishing is tried in both cases.
    return code == 0 ? reportCode(saved, p->reportOut) : code;
  });
}

int EN_getstatistic(EN_Project ph, int type, double* out_value) {
  return guarded([&]() -> int {
    // The range test relies on the statistic codes running from EN_ITERATIONS to EN_LEAKAGELOSS.
    VELTO_OPEN_PROJECT(ph, p)
    if (type < EN_ITERATIONS || type > EN_LEAKAGELOSS)
      return kErrInvalidParameter;
    double v = 0.0;
    const int code = statisticOf(*p, type, v);
    if (out_value != nullptr)
      *out_value = v;
    return code;
  });
}

int EN_getresultindex(EN_Project ph, int type, int index, int* out_value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_value != nullptr)
      *out_value = 0;
    const std::vector<int>* results = nullptr;
    if (type == EN_NODE) {
      if (index < 1 || index > p->net.Nnodes())
        return kErrUndefinedNode;
      results = &p->net.nodeResults;
    } else if (type == EN_LINK) {
      if (index < 1 || index > p->net.Nlinks())
        return kErrUndefinedLink;
      results = &p->net.linkResults;
    } else {
      return kErrInvalidParameter;
    }
    // The maps keep the size EN_initH gave them. An element beyond that size is valid but has no
    // result, so the caller gets 0 with a success code.
    if (out_value != nullptr && static_cast<std::size_t>(index) < results->size())
      *out_value = (*results)[static_cast<std::size_t>(index)];
    return 0;
  });
}

int EN_timetonextevent(EN_Project ph, int* eventType, long* duration, int* elementIndex) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int type = EN_STEP_HYD;
    // These starting values, a full hydraulic step with no element, are the answer unless
    // nextEvent changes them.
    long d = p->times.Hstep;
    int element = 0;
    nextEvent(*p, type, d, element);
    if (eventType != nullptr)
      *eventType = type;
    if (duration != nullptr)
      *duration = d;
    if (elementIndex != nullptr)
      *elementIndex = element;
    return 0;
  });
}

}  // extern "C"
