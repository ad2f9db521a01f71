// EN_ entry points of the water-quality solver and of the hydraulics file.
#include <memory>

#include "api_common.h"
#include "error_codes.h"
#include "hydraulics_file.h"
#include "quality.h"
#include "results_report.h"

using namespace velto::epanet;

namespace {

// A quality run over saved hydraulics needs a complete file: the project's own saved run or a
// used file.
bool hydraulicsReady(const Project& p) {
  return hasHydraulicsFile(p);
}

}  // namespace

extern "C" {

int EN_usehydfile(EN_Project ph, const char* filename) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag || p->OpenQflag)
      return kErrExternalFileInUse;
    return useHydraulicsFile(*p, std::string(textOf(filename)));
  });
}

int EN_savehydfile(EN_Project ph, const char* filename) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    return saveHydraulicsFile(*p, std::string(textOf(filename)));
  });
}

int EN_solveQ(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (int code = EN_openQ(ph); code != 0)
      return code;
    int code = EN_initQ(ph, EN_SAVE);
    long t = 0;
    long tstep = 0;
    do {
      if (code == 0)
        code = EN_runQ(ph, &t);
      if (code == 0)
        code = EN_nextQ(ph, &tstep);
    } while (code == 0 && tstep > 0);
    EN_closeQ(ph);
    return code;
  });
}

int EN_openQ(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenQflag)
      return 0;
    // Quality runs over a complete hydraulics file, or along with an open hydraulic run
    // (EN_runH, EN_runQ, EN_nextH, EN_nextQ in turn).
    if (!hydraulicsReady(*p) && !p->OpenHflag)
      return kErrNoHydraulics;
    // The clock stays where it was until EN_initQ sets it to 0.
    const long clock = p->qualSolver != nullptr ? p->qualSolver->qualityTime() : p->idleQtime;
    p->qualSolver = std::make_shared<QualitySolver>();
    p->qualSolver->setQualityTime(clock);
    p->qualAlongside = p->OpenHflag;
    p->OpenQflag = true;
    return 0;
  });
}

int EN_initQ(EN_Project ph, int saveFlag) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!p->OpenQflag)
      return kErrQualityNotOpened;
    p->Nperiods = 0;
    const int code = p->qualSolver->init(*p, p->qualAlongside);
    if (code == 0)
      startReportQuality(*p, saveFlag != 0);
    // Over saved hydraulics the run's clock is the hydraulic time now, from 0.
    if (code == 0 && !p->qualAlongside)
      p->qualityHydraulics = true;
    return code;
  });
}

int EN_runQ(EN_Project ph, long* out_currentTime) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    long t = 0;
    int code = p->OpenQflag ? p->qualSolver->run(*p, t) : kErrQualityNotOpened;
    if (code == 0)
      code = recordReportQuality(*p, t);
    if (out_currentTime != nullptr)
      *out_currentTime = t;
    return code;
  });
}

int EN_nextQ(EN_Project ph, long* out_tStep) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    long tstep = 0;
    const int code = p->OpenQflag ? p->qualSolver->next(*p, tstep) : kErrQualityNotOpened;
    if (out_tStep != nullptr)
      *out_tStep = tstep;
    return code;
  });
}

int EN_stepQ(EN_Project ph, long* out_timeLeft) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    long tleft = 0;
    const int code = p->OpenQflag ? p->qualSolver->step(*p, tleft) : kErrQualityNotOpened;
    if (out_timeLeft != nullptr)
      *out_timeLeft = tleft;
    return code;
  });
}

int EN_closeQ(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    // The solver stays so that its last results can still be read.
    p->OpenQflag = false;
    p->reportOut.flush();
    return 0;
  });
}

}  // extern "C"
