// EN_ entry points: project lifecycle, title, comments and tags, counts,
// reporting, analysis options, time parameters and quality settings.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>

#include "api_common.h"
#include "error_codes.h"
#include "errors.h"
#include "hydraulic_engine.h"
#include "hydraulic_hooks.h"
#include "hydraulic_time.h"
#include "input_reader.h"
#include "input_writer.h"
#include "network.h"
#include "quality.h"
#include "report.h"
#include "report_file.h"
#include "text.h"
#include "units.h"

using namespace velto::epanet;

namespace {

// Clears the network and every setting, keeping the report callback; the report file is flushed
// and closed.
void resetProject(Project& p) {
  const ReportCallback callback = p.reportCallback;
  void* userData = p.reportUserData;
  p = Project{};
  p.reportCallback = callback;
  p.reportUserData = userData;
  setDefaults(p);
}

// Starts the named report file afresh, as every run's report starts. 301 when the report would
// overwrite the input or the output file, or the output the input; 303 when it cannot be written.
int startReportFile(Project& p, std::string_view inpFile, std::string_view rptFile,
                    std::string_view outFile) {
  const std::string inp(inpFile), rpt(rptFile), out(outFile);
  auto same = [](const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && sameFile(a, b);
  };
  if (same(rpt, inp) || same(rpt, out) || same(inp, out))
    return kErrSameFileNames;
  if (!rpt.empty() && !p.reportOut.open(rpt))
    return kErrOpenReportFile;
  return 0;
}

// The latest clock a script may write, the largest 32-bit time: a step added to it stays a long.
constexpr long kMaxRunClock = 2147483647L;

// A pattern option's value: its index rounded, 0 for none; 213 below 0, 205 past the last pattern.
int patternOption(const Project& p, double value, int& out) {
  if (value < 0.0)
    return kErrInvalidOption;
  const long pat = std::lround(value);
  if (pat > p.net.Npats())
    return kErrUndefinedPattern;
  out = static_cast<int>(pat);
  return 0;
}

std::string* commentOf(Project& p, int object, int index, int& code) {
  Network& net = p.net;
  code = 0;
  switch (object) {
    case EN_NODE:
      if (index >= 1 && index <= net.Nnodes())
        return &net.nodes[index].Comment;
      code = kErrUndefinedNode;
      return nullptr;
    case EN_LINK:
      if (index >= 1 && index <= net.Nlinks())
        return &net.links[index].Comment;
      code = kErrUndefinedLink;
      return nullptr;
    case EN_TIMEPAT:
      if (index >= 1 && index <= net.Npats())
        return &net.patterns[index].Comment;
      code = kErrUndefinedPattern;
      return nullptr;
    case EN_CURVE:
      if (index >= 1 && index <= net.Ncurves())
        return &net.curves[index].Comment;
      code = kErrUndefinedCurve;
      return nullptr;
    default:
      code = kErrInvalidParameter;
      return nullptr;
  }
}

std::string* tagOf(Project& p, int object, int index, int& code) {
  Network& net = p.net;
  code = 0;
  if (object == EN_NODE) {
    if (index >= 1 && index <= net.Nnodes())
      return &net.nodes[index].Tag;
    code = kErrUndefinedNode;
  } else if (object == EN_LINK) {
    if (index >= 1 && index <= net.Nlinks())
      return &net.links[index].Tag;
    code = kErrUndefinedLink;
  } else {
    code = kErrInvalidParameter;
  }
  return nullptr;
}

// EN_open's steps around the reading: the report started, the project left empty on failure
// (a failed allocation included, which the entry's guard then answers).
template <class Read>
int openInput(Project& p, std::string_view inpFile, const char* rptFile, const char* outFile, Read read) {
  resetProject(p);
  if (const int code = startReportFile(p, inpFile, textOf(rptFile), textOf(outFile)); code != 0) {
    resetProject(p);
    return code;
  }
  p.inputFile = std::string(inpFile);
  writeHeader(p);
  int code = 0;
  try {
    code = read();
  } catch (...) {
    resetProject(p);
    throw;
  }
  if (code != 0) {
    writeLine(p, "  " + errorText(code));
    resetProject(p);
    return code;
  }
  if (p.rpt.Summaryflag)
    writeInputSummary(p);
  p.Openflag = true;
  return 0;
}

// The time of the current hydraulic state: a quality run over saved hydraulics has reached the
// end of the period it loaded.
long hydraulicTime(const Project& p) {
  if (p.qualityHydraulics && p.qualSolver != nullptr)
    return p.qualSolver->hydraulicTime();
  return p.hydEngine != nullptr ? p.hydEngine->Htime : p.idleHtime;
}

}  // namespace

extern "C" {

int EN_createproject(EN_Project* ph) {
  return guarded([&]() -> int {
    if (ph == nullptr)
      return kErrNoNetworkData;
    auto* handle = new (std::nothrow) VeltoEpanetProject;
    if (handle == nullptr)
      return kErrInsufficientMemory;
    setDefaults(handle->project);
    *ph = handle;
    return 0;
  });
}

int EN_deleteproject(EN_Project ph) {
  return guarded([&]() -> int {
    const bool saved = ph == nullptr || ph->project.reportOut.close();
    const int code = ph == nullptr ? 0 : reportCode(saved, ph->project.reportOut);
    delete ph;
    return code;
  });
}

int EN_init(EN_Project ph, const char* rptFile, const char* outFile, int unitsType, int headLossType) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    if (unitsType < EN_CFS || unitsType > EN_CMS || headLossType < EN_HW || headLossType > EN_CM)
      return kErrInvalidParameter;
    resetProject(*p);
    if (const int code = startReportFile(*p, "", textOf(rptFile), textOf(outFile)); code != 0) {
      resetProject(*p);
      return code;
    }
    writeHeader(*p);
    p->hyd.Flowflag = unitsType;
    p->hyd.Pressflag = isUsFlowUnits(unitsType) ? EN_PSI : EN_METERS;
    p->hyd.Formflag = headLossType;
    p->hyd.Hexp = headLossType == EN_HW ? 1.852 : 2.0;
    initUnits(*p);
    p->hyd.Preq = 0.1 / p->Ucf[kPressure];
    p->Openflag = true;
    return 0;
  });
}

int EN_open(EN_Project ph, const char* inpFile, const char* rptFile, const char* outFile) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    return openInput(*p, textOf(inpFile), rptFile, outFile, [&] { return readInputFile(*p, p->inputFile); });
  });
}

int EN_opentext(EN_Project ph, const char* text, size_t size, const char* rptFile, const char* outFile,
                int (*stop)(void* userData), void* userData) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    if (text == nullptr && size > 0)
      return kErrInvalidParameter;
    const ReadStopHook hook{stop, userData};
    return openInput(*p, {}, rptFile, outFile,
                     [&] { return readInputText(*p, std::string_view(text, size), hook); });
  });
}

int EN_openX(EN_Project ph, const char* inpFile, const char* rptFile, const char* outFile) {
  return guarded([&]() -> int { return EN_open(ph, inpFile, rptFile, outFile); });
}

int EN_close(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    const int code = reportCode(p->reportOut.close(), p->reportOut);
    resetProject(*p);
    return code;
  });
}

int EN_gettitle(EN_Project ph, char* out_line1, char* out_line2, char* out_line3) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    copyOut(out_line1, p->Title[0], kMaxMsg);
    copyOut(out_line2, p->Title[1], kMaxMsg);
    copyOut(out_line3, p->Title[2], kMaxMsg);
    return 0;
  });
}

int EN_settitle(EN_Project ph, const char* line1, const char* line2, const char* line3) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    // All three lines are made before any replaces the old one.
    const char* lines[] = {line1, line2, line3};
    std::string title[kTitleLines];
    for (int i = 0; i < kTitleLines; ++i)
      title[i] = std::string(textOf(lines[i]).substr(0, kMaxTitleLen));
    for (int i = 0; i < kTitleLines; ++i)
      p->Title[i].swap(title[i]);
    return 0;
  });
}

int EN_getcomment(EN_Project ph, int object, int index, char* out_comment) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    const std::string* comment = commentOf(*p, object, index, code);
    if (comment == nullptr)
      return code;
    copyOut(out_comment, *comment, kMaxMsg);
    return 0;
  });
}

int EN_setcomment(EN_Project ph, int object, int index, const char* comment) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    std::string* target = commentOf(*p, object, index, code);
    if (target == nullptr)
      return code;
    *target = std::string(textOf(comment).substr(0, kMaxMsg));
    return 0;
  });
}

int EN_gettag(EN_Project ph, int object, int index, char* out_tag) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    const std::string* tag = tagOf(*p, object, index, code);
    if (tag == nullptr)
      return code;
    copyOut(out_tag, *tag, kMaxMsg);
    return 0;
  });
}

int EN_settag(EN_Project ph, int object, int index, const char* tag) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    std::string* target = tagOf(*p, object, index, code);
    if (target == nullptr)
      return code;
    *target = std::string(textOf(tag).substr(0, kMaxMsg));
    return 0;
  });
}

int EN_getcount(EN_Project ph, int object, int* out_count) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_count == nullptr)
      return 0;
    *out_count = 0;
    const Network& net = p->net;
    switch (object) {
      case EN_NODECOUNT:
        *out_count = net.Nnodes();
        break;
      case EN_TANKCOUNT:
        *out_count = net.Ntanks();
        break;
      case EN_LINKCOUNT:
        *out_count = net.Nlinks();
        break;
      case EN_PATCOUNT:
        *out_count = net.Npats();
        break;
      case EN_CURVECOUNT:
        *out_count = net.Ncurves();
        break;
      case EN_CONTROLCOUNT:
        *out_count = net.Ncontrols();
        break;
      case EN_RULECOUNT:
        *out_count = net.Nrules();
        break;
      default:
        return kErrInvalidParameter;
    }
    return 0;
  });
}

int EN_saveinpfile(EN_Project ph, const char* filename) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    return writeInputFile(*p, std::string(textOf(filename)));
  });
}

// ---------------------------------------------------------------------------
// Reporting

int EN_setreportcallback(EN_Project ph, void (*callback)(void*, void*, const char*)) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    p->reportCallback = callback;
    return 0;
  });
}

int EN_setreportcallbackuserdata(EN_Project ph, void* userData) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    p->reportUserData = userData;
    return 0;
  });
}

int EN_writeline(EN_Project ph, const char* line) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    writeLine(*p, textOf(line));
    return 0;
  });
}

int EN_copyreport(EN_Project ph, const char* filename) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    return p->reportOut.copyTo(std::string(textOf(filename))) ? 0 : kErrOpenReportFile;
  });
}

int EN_clearreport(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    // As in the reference: 303 when the report cannot be started again.
    return p->reportOut.clear() ? 0 : kErrOpenReportFile;
  });
}

int EN_resetreport(EN_Project ph) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    p->reportOut.flush();
    resetReportOptions(*p);
    return 0;
  });
}

int EN_setreport(EN_Project ph, const char* format) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    p->reportOut.flush();
    const std::string_view command = textOf(format);
    if (command.find_first_not_of(" \t\r\n") == std::string_view::npos)
      return kErrInvalidFormat;
    // A directive refused for whatever reason (an unknown keyword, node or link) is a bad format.
    return applyReportCommand(*p, command) == 0 ? 0 : kErrInvalidFormat;
  });
}

int EN_setstatusreport(EN_Project ph, int level) {
  return guarded([&]() -> int {
    VELTO_PROJECT(ph, p)
    if (level < EN_NO_REPORT || level > EN_FULL_REPORT)
      return kErrInvalidParameter;
    p->rpt.Statflag = level;
    return 0;
  });
}

int EN_getversion(int* out_version) {
  return guarded([&]() -> int {
    if (out_version != nullptr)
      *out_version = 20306;
    return 0;
  });
}

int EN_geterror(int errcode, char* out_errmsg, int maxLen) {
  return guarded([&]() -> int {
    if (out_errmsg == nullptr || maxLen <= 0)
      return 0;
    copyOut(out_errmsg, errorText(errcode), maxLen);
    return 0;
  });
}

// ---------------------------------------------------------------------------
// Analysis options

int EN_getoption(EN_Project ph, int option, double* out_value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    const Hydraul& h = p->hyd;
    const Quality& q = p->qual;
    const auto& u = p->Ucf;
    double v = 0.0;
    switch (option) {
      case EN_TRIALS:
        v = h.MaxIter;
        break;
      case EN_ACCURACY:
        v = h.Hacc;
        break;
      case EN_TOLERANCE:
        v = q.Ctol * u[kQuality];
        break;
      case EN_EMITEXPON:
        v = h.Qexp > 0.0 ? 1.0 / h.Qexp : 0.0;
        break;
      case EN_DEMANDMULT:
        v = h.Dmult;
        break;
      case EN_HEADERROR:
        v = h.HeadErrorLimit * u[kHead];
        break;
      case EN_FLOWCHANGE:
        v = h.FlowChangeLimit * u[kFlow];
        break;
      case EN_HEADLOSSFORM:
        v = h.Formflag;
        break;
      case EN_GLOBALEFFIC:
        v = h.Epump;
        break;
      case EN_GLOBALPRICE:
        v = h.Ecost;
        break;
      case EN_GLOBALPATTERN:
        v = h.Epat;
        break;
      case EN_DEMANDCHARGE:
        v = h.Dcost;
        break;
      case EN_SP_GRAVITY:
        v = h.SpGrav;
        break;
      case EN_SP_VISCOS:
        v = h.Viscos / kViscosity;
        break;
      case EN_UNBALANCED:
        v = h.ExtraIter;
        break;
      case EN_CHECKFREQ:
        v = h.CheckFreq;
        break;
      case EN_MAXCHECK:
        v = h.MaxCheck;
        break;
      case EN_DAMPLIMIT:
        v = h.DampLimit;
        break;
      case EN_SP_DIFFUS:
        v = q.Diffus / kDiffusivity;
        break;
      case EN_BULKORDER:
        v = q.BulkOrder;
        break;
      case EN_WALLORDER:
        v = q.WallOrder;
        break;
      case EN_TANKORDER:
        v = q.TankOrder;
        break;
      case EN_CONCENLIMIT:
        v = q.Climit;
        break;
      case EN_DEMANDPATTERN:
        v = h.DefPat;
        break;
      case EN_EMITBACKFLOW:
        v = h.EmitBackFlag ? 1.0 : 0.0;
        break;
      case EN_PRESS_UNITS:
        v = h.Pressflag;
        break;
      case EN_STATUS_REPORT:
        v = p->rpt.Statflag;
        break;
      default:
        return kErrInvalidParameter;
    }
    if (out_value != nullptr)
      *out_value = v;
    return 0;
  });
}

int EN_setoption(EN_Project ph, int option, double value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    Hydraul& h = p->hyd;
    Quality& q = p->qual;
    const auto& u = p->Ucf;
    if (!std::isfinite(value))
      return kErrInvalidOption;
    switch (option) {
      case EN_TRIALS:
        if (value < 1.0)
          return kErrInvalidOption;
        h.MaxIter = wholeNumber(value);
        break;
      case EN_ACCURACY:
        if (value < 1.0e-8 || value > 1.0e-1)
          return kErrInvalidOption;
        h.Hacc = value;
        break;
      case EN_TOLERANCE:
        if (value < 0.0)
          return kErrInvalidOption;
        q.Ctol = value / u[kQuality];
        break;
      case EN_EMITEXPON: {
        if (value <= 0.0)
          return kErrInvalidOption;
        // Emitter coefficients keep their user value under the new exponent.
        const double n = 1.0 / value;
        const double ucf = std::pow(u[kFlow], n) / u[kPressure];
        for (int i = 1; i <= p->net.Njuncs; ++i) {
          Node& node = p->net.nodes[i];
          const double user = emitterToUser(*p, node.Ke);
          if (user > 0.0)
            node.Ke = ucf / std::pow(user, n);
        }
        h.Qexp = n;
        break;
      }
      case EN_DEMANDMULT:
        if (value < 0.0)
          return kErrInvalidOption;
        h.Dmult = value;
        break;
      case EN_HEADERROR:
        if (value < 0.0)
          return kErrInvalidOption;
        h.HeadErrorLimit = value / u[kHead];
        break;
      case EN_FLOWCHANGE:
        if (value < 0.0)
          return kErrInvalidOption;
        h.FlowChangeLimit = value / u[kFlow];
        break;
      case EN_HEADLOSSFORM: {
        const int form = wholeNumber(value);
        if (form < EN_HW || form > EN_CM)
          return kErrInvalidOption;
        if (p->OpenHflag)
          return kErrSolverActive;
        if (form != h.Formflag) {
          // Darcy-Weisbach roughness is a length; switching to or from it converts pipe roughness.
          for (int k = 1; k <= p->net.Nlinks(); ++k) {
            Link& l = p->net.links[k];
            if (l.Type > EN_PIPE)
              continue;
            if (h.Formflag == EN_DW)
              l.Kc *= 1000.0 * u[kElev];
            if (form == EN_DW)
              l.Kc /= 1000.0 * u[kElev];
            l.InitSetting = l.Kc;
          }
        }
        h.Formflag = form;
        h.Hexp = form == EN_HW ? 1.852 : 2.0;
        break;
      }
      case EN_GLOBALEFFIC:
        // What an input file may give (a fraction such as 0.75 too, which the energy computation
        // lifts to 1 %), so that a project built from a file's values takes them all.
        if (!(value > 0.0) || value > 100.0)
          return kErrInvalidOption;
        h.Epump = value;
        break;
      case EN_GLOBALPRICE:
        if (value < 0.0)
          return kErrInvalidOption;
        h.Ecost = value;
        break;
      case EN_GLOBALPATTERN:
        if (int code = patternOption(*p, value, h.Epat); code != 0)
          return code;
        break;
      case EN_DEMANDCHARGE:
        if (value < 0.0)
          return kErrInvalidOption;
        h.Dcost = value;
        break;
      case EN_SP_GRAVITY:
        if (value <= 0.0)
          return kErrInvalidOption;
        h.SpGrav = value;
        initUnits(*p);
        break;
      case EN_SP_VISCOS:
        if (value <= 0.0)
          return kErrInvalidOption;
        h.Viscos = value * kViscosity;
        break;
      case EN_UNBALANCED:
        h.ExtraIter = value < 0.0 ? -1 : wholeNumber(value);
        break;
      case EN_CHECKFREQ:
        if (value < 0.0)
          return kErrInvalidOption;
        h.CheckFreq = wholeNumber(value);
        break;
      case EN_MAXCHECK:
        if (value < 0.0)
          return kErrInvalidOption;
        h.MaxCheck = wholeNumber(value);
        break;
      case EN_DAMPLIMIT:
        if (value < 0.0)
          return kErrInvalidOption;
        h.DampLimit = value;
        break;
      case EN_SP_DIFFUS:
        if (value < 0.0)
          return kErrInvalidOption;
        q.Diffus = value * kDiffusivity;
        break;
      case EN_BULKORDER:
        // A negative order (Michaelis-Menten kinetics) only through the input file or
        // EN_setreactionorder, as the reference takes it.
        if (value < 0.0)
          return kErrInvalidOption;
        q.BulkOrder = value;
        break;
      case EN_WALLORDER:
        if (value != 0.0 && value != 1.0)
          return kErrInvalidOption;
        q.WallOrder = value;
        break;
      case EN_TANKORDER:
        if (value < 0.0)
          return kErrInvalidOption;
        q.TankOrder = value;
        break;
      case EN_CONCENLIMIT:
        if (value < 0.0)
          return kErrInvalidOption;
        q.Climit = value;
        break;
      case EN_DEMANDPATTERN:
        if (int code = patternOption(*p, value, h.DefPat); code != 0)
          return code;
        break;
      case EN_EMITBACKFLOW:
        if (value != 0.0 && value != 1.0)
          return kErrInvalidOption;
        h.EmitBackFlag = value != 0.0;
        break;
      case EN_PRESS_UNITS: {
        const int units = wholeNumber(value);
        if (units < EN_PSI || units > EN_FEET)
          return kErrInvalidOption;
        // Pressures stored in internal units keep their meaning; only the factor changes.
        const auto old = p->Ucf;
        h.Pressflag = units;
        initUnits(*p);
        convertRuleValues(*p, old);
        break;
      }
      case EN_STATUS_REPORT: {
        const int level = wholeNumber(value);
        if (level < EN_NO_REPORT || level > EN_FULL_REPORT)
          return kErrInvalidOption;
        p->rpt.Statflag = level;
        break;
      }
      default:
        return kErrInvalidParameter;
    }
    switch (option) {
      case EN_ACCURACY:
      case EN_HEADERROR:
      case EN_FLOWCHANGE:
        recompileSolverGlobals(*p);
        return 0;
      case EN_EMITEXPON:
      case EN_SP_VISCOS:
        return recompileSolverModel(*p);
      default:
        return 0;
    }
  });
}

int EN_setreactionorder(EN_Project ph, int option, double order) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (option != EN_BULKORDER && option != EN_TANKORDER)
      return kErrInvalidParameter;
    if (!std::isfinite(order))
      return kErrInvalidOption;
    (option == EN_BULKORDER ? p->qual.BulkOrder : p->qual.TankOrder) = order;
    return 0;
  });
}

int EN_getflowunits(EN_Project ph, int* out_units) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_units != nullptr)
      *out_units = p->hyd.Flowflag;
    return 0;
  });
}

int EN_setflowunits(EN_Project ph, int units) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (units < EN_CFS || units > EN_CMS)
      return kErrInvalidParameter;
    if (int code = setFlowUnits(*p, units); code != 0)
      return code;
    return recompileSolverModel(*p);
  });
}

int EN_gettimeparam(EN_Project ph, int param, long* out_value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    const Times& t = p->times;
    const HydraulicEngine* e = p->hydEngine.get();
    long v = 0;
    switch (param) {
      case EN_DURATION:
        v = t.Dur;
        break;
      case EN_HYDSTEP:
        v = t.Hstep;
        break;
      case EN_QUALSTEP:
        v = t.Qstep;
        break;
      case EN_PATTERNSTEP:
        v = t.Pstep;
        break;
      case EN_PATTERNSTART:
        v = t.Pstart;
        break;
      case EN_REPORTSTEP:
        v = t.Rstep;
        break;
      case EN_REPORTSTART:
        v = t.Rstart;
        break;
      case EN_RULESTEP:
        v = t.Rulestep;
        break;
      case EN_STATISTIC:
        v = t.Tstatflag;
        break;
      case EN_PERIODS:
        v = p->Nperiods;
        break;
      case EN_STARTTIME:
        v = t.Tstart;
        break;
      case EN_HTIME:
        v = hydraulicTime(*p);
        break;
      case EN_QTIME:
        v = p->qualSolver != nullptr ? p->qualSolver->qualityTime() : p->idleQtime;
        break;
      case EN_HALTFLAG:
        v = e != nullptr && e->Haltflag ? 1 : 0;
        break;
      case EN_NEXTEVENT:
      case EN_NEXTEVENTTANK: {
        long duration = 0;
        int tankNode = 0;
        nextTankEvent(*p, duration, tankNode);
        v = param == EN_NEXTEVENT ? duration : tankNode;
        break;
      }
      default:
        return kErrInvalidParameter;
    }
    if (out_value != nullptr)
      *out_value = v;
    return 0;
  });
}

int EN_settimeparam(EN_Project ph, int param, long value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    Times& t = p->times;
    if (value < 0)
      return kErrInvalidOption;
    switch (param) {
      case EN_DURATION:
        t.Dur = value;
        break;
      case EN_HYDSTEP:
        if (value == 0)
          return kErrInvalidOption;
        t.Hstep = value;
        t.Qstep = std::min(t.Qstep, value);  // a quality step is never longer than a hydraulic one
        break;
      case EN_QUALSTEP:
        if (value == 0)
          return kErrInvalidOption;
        t.Qstep = std::min(value, t.Hstep);
        break;
      case EN_PATTERNSTEP:
        if (value == 0)
          return kErrInvalidOption;
        t.Pstep = value;
        break;
      case EN_PATTERNSTART:
        t.Pstart = value;
        break;
      case EN_REPORTSTEP:
        if (value == 0)
          return kErrInvalidOption;
        t.Rstep = value;
        break;
      case EN_REPORTSTART:
        t.Rstart = value;
        break;
      case EN_RULESTEP:
        if (value == 0)
          return kErrInvalidOption;
        t.Rulestep = value;
        break;
      case EN_STATISTIC: {
        const int statistic = wholeNumber(value);
        if (statistic < EN_SERIES || statistic > EN_RANGE)
          return kErrInvalidOption;
        t.Tstatflag = statistic;
        break;
      }
      case EN_STARTTIME:
        if (value > kSecPerDayL)
          return kErrInvalidOption;
        t.Tstart = value;
        break;
      case EN_QTIME:
        // Moves the quality run's clock: its next step ends at the hydraulic time as before.
        if (value > kMaxRunClock)
          return kErrInvalidOption;
        if (p->qualSolver != nullptr)
          p->qualSolver->setQualityTime(value);
        else
          p->idleQtime = value;
        break;
      case EN_HTIME:
        // Moves the hydraulic run's clock: its next solution is that of the time written.
        if (value > kMaxRunClock)
          return kErrInvalidOption;
        if (p->hydEngine != nullptr)
          p->hydEngine->Htime = value;
        else
          p->idleHtime = value;
        break;
      default:
        return kErrInvalidParameter;
    }
    return 0;
  });
}

int EN_getqualinfo(EN_Project ph, int* out_qualType, char* out_chemName, char* out_chemUnits,
                   int* out_traceNode) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_qualType != nullptr)
      *out_qualType = p->qual.Qualflag;
    copyOut(out_chemName, p->qual.ChemName, kMaxId);
    copyOut(out_chemUnits, p->qual.ChemUnits, kMaxId);
    if (out_traceNode != nullptr)
      *out_traceNode = p->qual.Qualflag == EN_TRACE ? p->qual.TraceNode : 0;
    return 0;
  });
}

int EN_getqualtype(EN_Project ph, int* out_qualType, int* out_traceNode) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_qualType != nullptr)
      *out_qualType = p->qual.Qualflag;
    if (out_traceNode != nullptr)
      *out_traceNode = p->qual.Qualflag == EN_TRACE ? p->qual.TraceNode : 0;
    return 0;
  });
}

int EN_setqualtype(EN_Project ph, int qualType, const char* chemName, const char* chemUnits,
                   const char* traceNode) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenQflag)
      return kErrSolverActive;
    if (qualType < EN_NONE || qualType > EN_TRACE)
      return kErrInvalidParameter;
    Quality& q = p->qual;
    // The chemical's name and units are made before anything changes.
    std::string chemical, units;
    if (qualType == EN_CHEM) {
      chemical = std::string(textOf(chemName).substr(0, kMaxId));
      units = std::string(textOf(chemUnits).substr(0, kMaxId));
      // A name or units that no saved file could give back is refused, as the reference refuses
      // such an ID.
      if (!carriedAsToken(chemical) || !carriedAsToken(units))
        return kErrInvalidId;
    }
    if (qualType == EN_TRACE) {
      const int node = findNode(p->net, textOf(traceNode));
      if (node == 0)
        return kErrUndefinedTraceNode;
      q.TraceNode = node;
    } else {
      q.TraceNode = 0;
    }
    q.Qualflag = qualType;
    if (qualType == EN_CHEM) {
      q.ChemName.swap(chemical);
      q.ChemUnits.swap(units);
    }
    setQualityNames(q);
    initUnits(*p);
    return 0;
  });
}

}  // extern "C"
