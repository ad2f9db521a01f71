// EN_ entry points: links, pumps and link vertices.
#include <cmath>
#include <cstddef>
#include <vector>

#include "api_common.h"
#include "error_codes.h"
#include "hydraulic_hooks.h"
#include "hydraulic_results.h"
#include "network.h"
#include "quality.h"
#include "units.h"

using namespace velto::epanet;

namespace {

// Reads and edits links, pumps and link vertices by index, converting between the caller's units
// and internal ones with the project's Ucf factors. A value read goes first to the hydraulic
// results and then to the stored link data in getLinkValue. A value set passes through the
// hydraulic hook, then any curve preparation, then setLinkValue, and last recompileSolverAfter, so
// that an open solver follows the change. Edits of the network's structure, such as adding,
// deleting, retyping or reconnecting links, are refused while a hydraulic or quality solver is
// open. Links, pumps, curves and patterns count from 1, and 0 stands for none.
bool validLink(const Project& p, int index) {
  return index >= 1 && index <= p.net.Nlinks();
}

// A valve's setting in user units from its internal value.
double settingToUser(const Project& p, const Link& l, double kc) {
  // kMissing marks a valve with no numeric setting; it reads as 0 instead of being scaled like a
  // real number.
  if (kc == kMissing)
    return 0.0;
  switch (l.Type) {
    case EN_PRV:
    case EN_PSV:
    case EN_PBV:
      return kc * p.Ucf[kPressure];
    case EN_FCV:
      return kc * p.Ucf[kFlow];
    default:
      return kc;
  }
}

// Inverse of settingToUser for real settings: pressure valves divide by the pressure factor, flow
// control valves by the flow factor, and the rest keep the number as given.
double settingToInternal(const Project& p, const Link& l, double value) {
  switch (l.Type) {
    case EN_PRV:
    case EN_PSV:
    case EN_PBV:
      return value / p.Ucf[kPressure];
    case EN_FCV:
      return value / p.Ucf[kFlow];
    default:
      return value;
  }
}

double roughnessToUser(const Project& p, double kc) {
  // Under Darcy-Weisbach roughness is a length, shown to the user in thousandths of the elevation
  // unit. With a factor of 0.3048, an internal 0.001 reads as 0.3048. Under the other formulas it
  // is a plain coefficient and is not scaled.
  return p.hyd.Formflag == EN_DW ? kc * 1000.0 * p.Ucf[kElev] : kc;
}

double minorLossToUser(const Link& l) {
  // Km holds 0.02517 * K / Diam^4, so this solves for K. With K = 10 and Diam = 2, Km is about
  // 0.01573, and 0.01573 * 16 / 0.02517 gives 10 again. A zero diameter has no meaningful K and
  // reads as 0.
  if (l.Diam <= 0.0)
    return 0.0;
  const double d2 = l.Diam * l.Diam;
  return l.Km * d2 * d2 / 0.02517;
}

int getLinkValue(const Project& p, int index, int property, double& v) {
  const Network& net = p.net;
  const auto& u = p.Ucf;
  const Link& l = net.links[index];
  // Relies on the type order: check-valve pipes and plain pipes come first, so both count as pipes
  // here.
  const bool pipe = l.Type <= EN_PIPE;
  // Doubles as a flag below: 0 means the link is not a pump, and otherwise it is the position in
  // net.pumps.
  const int pump = l.Type == EN_PUMP ? pumpIndex(net, index) : 0;
  v = 0.0;
  // Hydraulic results come first. When this hook answers, v is already filled; the cases below
  // give the stored data for what it leaves unanswered.
  if (hydraulicLinkResult(p, index, property, v))
    return 0;
  switch (property) {
    case EN_DIAMETER:
      v = pump ? 0.0 : l.Diam * u[kDiam];
      return 0;
    case EN_LENGTH:
      v = l.Len * u[kLength];
      return 0;
    case EN_ROUGHNESS:
      v = pipe ? roughnessToUser(p, l.Kc) : 0.0;
      return 0;
    case EN_MINORLOSS:
      v = pump ? 0.0 : minorLossToUser(l);
      return 0;
    case EN_INITSTATUS:
      // Only a valve can read as 2, meaning its setting is in control. Otherwise statuses up to
      // kClosed read as 0 and those above it as 1.
      if (isValve(l.Type) && l.InitStatus == kActive)
        v = 2.0;
      else
        v = l.InitStatus <= kClosed ? 0.0 : 1.0;
      return 0;
    case EN_INITSETTING:
    case EN_SETTING:
      // Kc means something different by link type: roughness for a pipe, speed for a pump, and a
      // setting in its own unit for a valve.
      if (pipe)
        v = roughnessToUser(p, l.Kc);
      else if (pump)
        v = l.Kc;
      else
        v = settingToUser(p, l, l.Kc);
      return 0;
    case EN_KBULK:
      v = pipe ? l.Kb * kSecPerDay : 0.0;
      return 0;
    case EN_KWALL:
      // Other links keep the 0 that v was given at the start.
      if (pipe)
        v = l.Kw * kSecPerDay;
      return 0;
    case EN_LINKQUAL:
      v = linkQualityResult(p, index) * u[kLinkQual];
      return 0;
    case EN_FLOW:
    case EN_VELOCITY:
    case EN_HEADLOSS:
    case EN_ENERGY:
    case EN_PUMP_EFFIC:
    case EN_LINK_LEAKAGE:
      return 0;  // results of an analysis
    case EN_STATUS:
      // Without a result from the hook, the current status falls back on the initial one, and an
      // active valve reads as 1 here, not as 2.
      v = l.InitStatus <= kClosed ? 0.0 : 1.0;
      return 0;
    case EN_LINKPATTERN:
      v = pump ? net.pumps[pump].Upat : 0.0;
      return 0;
    case EN_PUMP_STATE:
      // Derived from the initial status when the hook gave no result: 2 for a closed pump, 3 for
      // one that is not, and 0 for a link that is no pump.
      v = pump ? (l.InitStatus <= kClosed ? 2.0 : 3.0) : 0.0;
      return 0;
    case EN_PUMP_POWER:
      v = pump ? net.pumps[pump].Power : 0.0;
      return 0;
    case EN_PUMP_HCURVE:
      v = pump ? net.pumps[pump].Hcurve : 0.0;
      return 0;
    case EN_PUMP_ECURVE:
      v = pump ? net.pumps[pump].Ecurve : 0.0;
      return 0;
    case EN_PUMP_ECOST:
      v = pump ? net.pumps[pump].Ecost : 0.0;
      return 0;
    case EN_PUMP_EPAT:
      v = pump ? net.pumps[pump].Epat : 0.0;
      return 0;
    case EN_LINK_INCONTROL:
      v = linkInControls(p, index) ? 1.0 : 0.0;
      return 0;
    case EN_GPV_CURVE:
      // A general purpose valve keeps its curve's index in Kc, whereas a PCV keeps it in its valve
      // record, as the next case shows.
      v = l.Type == EN_GPV ? l.Kc : 0.0;
      return 0;
    case EN_PCV_CURVE:
      v = l.Type == EN_PCV ? net.valves[valveIndex(net, index)].Curve : 0.0;
      return 0;
    case EN_LEAK_AREA:
      v = pipe ? l.LeakArea / u[kLength] : 0.0;
      return 0;
    case EN_LEAK_EXPAN:
      v = pipe ? l.LeakExpan / u[kLength] : 0.0;
      return 0;
    case EN_VALVE_TYPE:
      v = isValve(l.Type) ? l.Type : 0.0;
      return 0;
    default:
      return kErrInvalidParameter;
  }
}

int setStatus(Link& l, double value) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. It also
  // bounds the value before rounding: 1.4 becomes 1, -0.4 becomes 0, and 2.5 is refused.
  if (!(value > -0.5 && value < 2.5))
    return kErrIllegalLinkValue;
  const int s = static_cast<int>(std::lround(value));
  if (s < 0 || s > 2)
    return kErrIllegalLinkValue;
  // A check valve's status follows from the flow direction, so even a valid 0 or 1 is refused.
  if (l.Type == EN_CVPIPE)
    return kErrControlsCheckValve;
  // 2 puts a valve back under its setting. Pipes and pumps have no such state, so for them it is
  // an illegal value.
  if (s == 2) {
    if (!isValve(l.Type))
      return kErrIllegalLinkValue;
    l.InitStatus = kActive;
  } else {
    l.InitStatus = s == 0 ? kClosed : kOpen;
  }
  return 0;
}

int setPumpValue(Project& p, int index, int property, double value) {
  Network& net = p.net;
  const int pump = pumpIndex(net, index);
  // A pump property set on another kind of link is ignored and reported as success, so callers
  // that need an error must test for a pump first, as EN_setheadcurveindex does.
  if (pump == 0)
    return 0;
  Pump& pu = net.pumps[pump];
  switch (property) {
    case EN_LINKPATTERN: {
      const int pat = static_cast<int>(std::lround(value));
      // 0 is accepted and removes the pattern; the same holds for the energy pattern and, with
      // curves, for the head and efficiency curves.
      if (pat < 0 || pat > net.Npats())
        return kErrUndefinedPattern;
      pu.Upat = pat;
      return 0;
    }
    case EN_PUMP_POWER:
      if (value <= 0.0)
        return kErrIllegalLinkValue;
      // A fixed power and a head curve exclude each other, so the curve is dropped and the pump
      // becomes a constant-power one.
      pu.Power = value;
      pu.Hcurve = 0;
      pu.Ptype = kConstHp;
      return 0;
    case EN_PUMP_HCURVE: {
      const int c = static_cast<int>(std::lround(value));
      if (c < 0 || c > net.Ncurves())
        return kErrUndefinedCurve;
      // Stores just the index. Both ways in, EN_setlinkvalue and EN_setheadcurveindex, prepare a
      // nonzero curve beforehand and call recompileSolverPump afterwards.
      pu.Hcurve = c;
      return 0;
    }
    case EN_PUMP_ECURVE: {
      const int c = static_cast<int>(std::lround(value));
      if (c < 0 || c > net.Ncurves())
        return kErrUndefinedCurve;
      pu.Ecurve = c;
      return 0;
    }
    case EN_PUMP_ECOST:
      if (value < 0.0)
        return kErrIllegalLinkValue;
      pu.Ecost = value;
      return 0;
    case EN_PUMP_EPAT: {
      const int pat = static_cast<int>(std::lround(value));
      if (pat < 0 || pat > net.Npats())
        return kErrUndefinedPattern;
      pu.Epat = pat;
      return 0;
    }
    default:
      return kErrInvalidParameter;
  }
}

// A property that the link's kind does not have, such as a pump's length, returns 0 with nothing
// changed, while a bad value for one it does have returns an error. Checks come before the
// assignments, so a refused value leaves the link as it was. EN_setlinkvalue has already ruled out
// NaN and infinities, which some comparisons here would let through.
int setLinkValue(Project& p, int index, int property, double value) {
  Network& net = p.net;
  const auto& u = p.Ucf;
  Link& l = net.links[index];
  const bool pipe = l.Type <= EN_PIPE;
  switch (property) {
    case EN_DIAMETER: {
      if (l.Type == EN_PUMP)
        return 0;
      if (value <= 0.0)
        return kErrIllegalLinkValue;
      const double d = value / u[kDiam];
      // The minor loss coefficient keeps its user value.
      const double ratio = l.Diam / d;
      // Km contains 1 / Diam^4, so it must change along with the diameter. Going from 1 to 2 gives
      // a ratio of 0.5 and multiplies Km by 1/16, which the 16 times larger Diam^4 in
      // minorLossToUser cancels.
      l.Km *= ratio * ratio * ratio * ratio;
      l.Diam = d;
      return 0;
    }
    case EN_LENGTH:
      if (!pipe)
        return 0;
      if (value <= 0.0)
        return kErrIllegalLinkValue;
      l.Len = value / u[kLength];
      return 0;
    case EN_ROUGHNESS:
      if (!pipe)
        return 0;
      if (value <= 0.0)
        return kErrIllegalLinkValue;
      l.Kc = p.hyd.Formflag == EN_DW ? value / (1000.0 * u[kElev]) : value;
      // InitSetting is kept equal to Kc here and in the other cases that change Kc, so the
      // starting setting and the stored one agree.
      l.InitSetting = l.Kc;
      return 0;
    case EN_MINORLOSS:
      if (l.Type == EN_PUMP)
        return 0;
      if (value < 0.0)
        return kErrIllegalLinkValue;
      // Uses the diameter as it stands now; a later change of diameter rescales the result. A zero
      // diameter gives 0 instead of a division by zero.
      l.Km = l.Diam > 0.0 ? 0.02517 * value / (l.Diam * l.Diam * l.Diam * l.Diam) : 0.0;
      return 0;
    case EN_INITSTATUS:
    case EN_STATUS:
      return setStatus(l, value);
    case EN_INITSETTING:
    case EN_SETTING:
      // As the reference engine: a valve takes any setting (a PRV's below zero holds its
      // downstream node under the elevation), a pump's speed may not be negative, and a GPV's
      // setting is its curve, changed only through EN_GPV_CURVE.
      if (l.Type == EN_GPV)
        return kErrControlsCheckValve;
      // A pipe or pump is stopped here for a negative value. A pipe given exactly 0 passes this
      // test but is refused by the roughness case it is sent on to.
      if (value < 0.0 && !isValve(l.Type))
        return kErrIllegalLinkValue;
      if (pipe)
        return setLinkValue(p, index, EN_ROUGHNESS, value);
      if (l.Type == EN_PUMP) {
        l.Kc = value;
        // Speed and status go together for a pump: speed 0 closes it, and a positive speed opens
        // it even if it was closed.
        l.InitStatus = value == 0.0 ? kClosed : kOpen;
      } else {
        l.Kc = settingToInternal(p, l, value);
        // Giving a valve a setting ends a fixed open or closed status, since the setting would
        // otherwise have no effect.
        l.InitStatus = kActive;
      }
      l.InitSetting = l.Kc;
      return 0;
    case EN_KBULK:
    case EN_KWALL:
      // Users give reaction rates per day and the link stores them per second: -0.5 per day
      // becomes about -0.0000058.
      if (pipe)
        (property == EN_KBULK ? l.Kb : l.Kw) = value / kSecPerDay;
      // An existing quality solver is told of the change, so that it does not go on with the old
      // rates.
      if (p.qualSolver != nullptr)
        p.qualSolver->reactionsChanged();
      return 0;
    case EN_GPV_CURVE: {
      if (l.Type != EN_GPV)
        return 0;
      const int c = static_cast<int>(std::lround(value));
      if (c < 0 || c > net.Ncurves())
        return kErrUndefinedCurve;
      l.Kc = c;
      l.InitSetting = l.Kc;
      return 0;
    }
    case EN_PCV_CURVE: {
      if (l.Type != EN_PCV)
        return 0;
      const int c = static_cast<int>(std::lround(value));
      if (c < 0 || c > net.Ncurves())
        return kErrUndefinedCurve;
      // The curve index lives in the valve record, not in Kc, so the valve's own setting is
      // untouched.
      net.valves[valveIndex(net, index)].Curve = c;
      return 0;
    }
    case EN_LEAK_AREA:
      if (!pipe)
        return 0;
      if (value < 0.0)
        return kErrIllegalLinkValue;
      // Must stay the inverse of the division in getLinkValue, or a value read back would differ
      // from the one set; the same goes for LeakExpan.
      l.LeakArea = value * u[kLength];
      return 0;
    case EN_LEAK_EXPAN:
      if (!pipe)
        return 0;
      if (value < 0.0)
        return kErrIllegalLinkValue;
      l.LeakExpan = value * u[kLength];
      return 0;
    case EN_LINKPATTERN:
    case EN_PUMP_POWER:
    case EN_PUMP_HCURVE:
    case EN_PUMP_ECURVE:
    case EN_PUMP_ECOST:
    case EN_PUMP_EPAT:
      return setPumpValue(p, index, property, value);
    default:
      return kErrInvalidParameter;
  }
}

// What a change of `property` recompiles in the open solver.
int recompileSolverAfter(Project& p, int index, int property) {
  switch (property) {
    case EN_DIAMETER:
    case EN_LENGTH:
    case EN_ROUGHNESS:
    case EN_MINORLOSS:
    case EN_SETTING:
    case EN_INITSETTING:
      // A setting counts among these because for a pipe it is the roughness, which enters its
      // resistance.
      recompileSolverLink(p, index);
      return 0;
    case EN_PUMP_POWER:
    case EN_PUMP_HCURVE:
      // Unlike the link and setting calls, this one can fail, and its code becomes the result of
      // EN_setlinkvalue.
      return recompileSolverPump(p, index);
    case EN_PCV_CURVE:
      recompileSolverSetting(p, index);
      return 0;
    // Nothing is recompiled for the rest. A GPV's curve is not missing from the list:
    // EN_setlinkvalue hands it to setSolverGpvCurve before the link is changed.
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

int EN_addlink(EN_Project ph, const char* id, int linkType, const char* fromNode, const char* toNode,
               int* out_index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag || p->OpenQflag)
      return kErrSolverActive;
    const int n1 = findNode(p->net, textOf(fromNode));
    const int n2 = findNode(p->net, textOf(toNode));
    // findNode gives 0 for an unknown ID, so one unknown end is enough to refuse the link.
    if (n1 == 0 || n2 == 0)
      return kErrUndefinedNode;
    return addLink(*p, textOf(id), linkType, n1, n2, out_index);
  });
}

int EN_deletelink(EN_Project ph, int index, int actionCode) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag || p->OpenQflag)
      return kErrSolverActive;
    return deleteLink(*p, index, actionCode);
  });
}

int EN_getlinkindex(EN_Project ph, const char* id, int* out_index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    const int index = findLink(p->net, textOf(id));
    // An unknown ID writes 0 to the output as well as returning the error.
    if (out_index != nullptr)
      *out_index = index;
    return index == 0 ? kErrUndefinedLink : 0;
  });
}

int EN_getlinkid(EN_Project ph, int index, char* out_id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_id != nullptr)
      out_id[0] = '\0';
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    copyOut(out_id, p->net.links[index].ID, kMaxId);
    return 0;
  });
}

int EN_setlinkid(EN_Project ph, int index, const char* newid) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    const std::string_view id = textOf(newid);
    if (!validId(id))
      return kErrInvalidId;
    // The search includes the link itself, so giving a link the ID it already has counts as a
    // duplicate.
    if (findLink(p->net, id) > 0)
      return kErrDuplicateId;
    renameLink(p->net, index, id);
    return 0;
  });
}

int EN_getlinktype(EN_Project ph, int index, int* out_linkType) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    if (out_linkType != nullptr)
      *out_linkType = p->net.links[index].Type;
    return 0;
  });
}

// The index goes in and out because retypeLink may return a different one; callers must go on with
// the value written back. On an error it keeps what the caller passed.
int EN_setlinktype(EN_Project ph, int* inout_index, int linkType, int actionCode) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag || p->OpenQflag)
      return kErrSolverActive;
    if (inout_index == nullptr || !validLink(*p, *inout_index))
      return kErrUndefinedLink;
    if (linkType < EN_CVPIPE || linkType > EN_PCV || actionCode < 0 || actionCode > 1)
      return kErrInvalidParameter;
    const int index = *inout_index;
    const Link& old = p->net.links[index];
    // Asking for the type the link already has succeeds at once, even when controls use the link
    // and the action is conditional.
    if (old.Type == linkType)
      return 0;
    // Refused while controls use the link, whatever the new type, as the reference does.
    if (actionCode == EN_CONDITIONAL && linkInControls(*p, index))
      return kErrUsedInControl;
    // A pipe and a check-valve pipe differ only in type, and a check valve's status is not set:
    // a closed pipe becomes an open check-valve pipe, as in the reference.
    if (old.Type <= EN_PIPE && linkType <= EN_PIPE) {
      // Changed in place, so the link keeps its index and its other data.
      Link& l = p->net.links[index];
      l.Type = linkType;
      if (linkType == EN_CVPIPE)
        l.InitStatus = kOpen;
      return 0;
    }
    // The connection rules are tested before retypeLink runs, so a refused valve leaves the old
    // link whole.
    if (isValve(linkType)) {
      if (int code = checkValveConnection(*p, linkType, old.N1, old.N2, index); code != 0)
        return code;
    }
    *inout_index = retypeLink(*p, index, linkType);
    return 0;
  });
}

int EN_getlinknodes(EN_Project ph, int index, int* out_node1, int* out_node2) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    if (out_node1 != nullptr)
      *out_node1 = p->net.links[index].N1;
    if (out_node2 != nullptr)
      *out_node2 = p->net.links[index].N2;
    return 0;
  });
}

int EN_setlinknodes(EN_Project ph, int index, int node1, int node2) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag || p->OpenQflag)
      return kErrSolverActive;
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    const int n = p->net.Nnodes();
    if (node1 < 1 || node1 > n || node2 < 1 || node2 > n)
      return kErrUndefinedNode;
    if (node1 == node2)
      return kErrSameEndNodes;
    Link& l = p->net.links[index];
    // Valves have rules about what they may connect to, so the new ends are tested with the link's
    // own type and index before either end is stored.
    if (isValve(l.Type)) {
      if (int code = checkValveConnection(*p, l.Type, node1, node2, index); code != 0)
        return code;
    }
    l.N1 = node1;
    l.N2 = node2;
    return 0;
  });
}

int EN_getlinkvalue(EN_Project ph, int index, int property, double* out_value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_value != nullptr)
      *out_value = 0.0;
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    double v = 0.0;
    const int code = getLinkValue(*p, index, property, v);
    // On an error the output keeps the 0 written at the start, not a partial value.
    if (code == 0 && out_value != nullptr)
      *out_value = v;
    return code;
  });
}

// The array needs room for Nlinks values, and link k is stored at k - 1. Outside the quality case
// the first error ends the call, leaving the values of earlier links already written.
int EN_getlinkvalues(EN_Project ph, int property, double* out_values) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (property == EN_LINKQUAL) {
      // All at once: the quality solver walks the pipes' parcels side by side.
      if (out_values != nullptr) {
        linkQualityResults(*p, out_values);
        const double factor = p->Ucf[kLinkQual];
        // The factor is applied here because linkQualityResults delivers unscaled values, just as
        // linkQualityResult does for a single link.
        for (int k = 0; k < p->net.Nlinks(); ++k)
          out_values[k] *= factor;
      }
      return 0;
    }
    for (int k = 1; k <= p->net.Nlinks(); ++k) {
      double v = 0.0;
      if (int code = getLinkValue(*p, k, property, v); code != 0)
        return code;
      if (out_values != nullptr)
        out_values[k - 1] = v;
    }
    return 0;
  });
}

int EN_setlinkvalue(EN_Project ph, int index, int property, double value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    // Must come before the range checks: a test such as value <= 0 is false for NaN and would let
    // it through.
    if (!std::isfinite(value))
      return kErrIllegalLinkValue;
    // When the hook returns true it has dealt with the property itself, and its code, 0 or an
    // error, is final; the stored link is then not touched below.
    if (int code = 0; setHydraulicLinkValue(*p, index, property, value, code))
      return code;
    if (property == EN_LEAK_AREA || property == EN_LEAK_EXPAN)
      noteLeakageChange(*p);
    // The solver takes the new curve first, so if it refuses, the link still names the old one.
    // The range is tested here as well because setLinkValue's own test comes later.
    if (property == EN_GPV_CURVE && p->net.links[index].Type == EN_GPV) {
      const long c = std::lround(value);
      if (c < 0 || c > p->net.Ncurves())
        return kErrUndefinedCurve;
      if (int code = setSolverGpvCurve(*p, index, static_cast<int>(c)); code != 0)
        return code;
    }
    // 0 removes the curve, so there is nothing to prepare. A nonzero curve is prepared before the
    // pump refers to it, so a failure leaves the pump as it was.
    if (property == EN_PUMP_HCURVE && value != 0.0) {
      const long c = std::lround(value);
      if (c < 0 || c > p->net.Ncurves())
        return kErrUndefinedCurve;
      if (int code = prepareSolverPumpCurve(*p, static_cast<int>(c)); code != 0)
        return code;
    }
    // The solver is recompiled only after the link holds the new value, since the recompiling
    // calls are given the index and not the value.
    if (int code = setLinkValue(*p, index, property, value); code != 0)
      return code;
    return recompileSolverAfter(*p, index, property);
  });
}

int EN_setpipedata(EN_Project ph, int index, double length, double diam, double rough, double mloss) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    Link& l = p->net.links[index];
    if (l.Type > EN_PIPE)
      return 0;
    // The four values are tested together before the first is stored, so a bad one cannot leave
    // the pipe half changed.
    if (length <= 0.0 || diam <= 0.0 || rough <= 0.0 || mloss < 0.0 ||
        !allFinite({length, diam, rough, mloss}))
      return kErrIllegalLinkValue;
    const auto& u = p->Ucf;
    l.Len = length / u[kLength];
    l.Diam = diam / u[kDiam];
    l.Kc = p->hyd.Formflag == EN_DW ? rough / (1000.0 * u[kElev]) : rough;
    l.InitSetting = l.Kc;
    // Computed from the diameter just stored, so the order matters; no rescaling of the old Km is
    // needed because mloss replaces it.
    l.Km = 0.02517 * mloss / (l.Diam * l.Diam * l.Diam * l.Diam);
    recompileSolverLink(*p, index);
    return 0;
  });
}

int EN_getvertexcount(EN_Project ph, int index, int* out_count) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    if (out_count != nullptr)
      *out_count = static_cast<int>(p->net.links[index].Vertices.size());
    return 0;
  });
}

int EN_getvertex(EN_Project ph, int index, int vertex, double* out_x, double* out_y) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    const auto& v = p->net.links[index].Vertices;
    // Vertices are numbered from 1 for the caller and from 0 in the vector, so a link with none
    // refuses every number.
    if (vertex < 1 || vertex > static_cast<int>(v.size()))
      return kErrInvalidVertex;
    if (out_x != nullptr)
      *out_x = v[vertex - 1].X;
    if (out_y != nullptr)
      *out_y = v[vertex - 1].Y;
    return 0;
  });
}

int EN_setvertex(EN_Project ph, int index, int vertex, double x, double y) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    auto& v = p->net.links[index].Vertices;
    if (vertex < 1 || vertex > static_cast<int>(v.size()))
      return kErrInvalidVertex;
    // Tested before the assignment, so a NaN or infinite coordinate leaves the old point in place.
    if (!allFinite({x, y}))
      return kErrIllegalNumber;
    v[vertex - 1] = {x, y};
    return 0;
  });
}

int EN_setvertices(EN_Project ph, int index, double* x, double* y, int count) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, index))
      return kErrUndefinedLink;
    // A count of 0 is valid even with null arrays and removes the link's vertices.
    if (count < 0 || (count > 0 && (x == nullptr || y == nullptr)))
      return kErrIllegalNumber;
    // A first pass over the whole input, so that one bad coordinate refuses the lot and the
    // existing vertices stay.
    for (int i = 0; i < count; ++i) {
      if (!allFinite({x[i], y[i]}))
        return kErrIllegalNumber;
    }
    // Built whole before it replaces the old ones.
    std::vector<Vertex> v;
    v.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      v.push_back({x[i], y[i]});
    p->net.links[index].Vertices.swap(v);
    return 0;
  });
}

// ---------------------------------------------------------------------------
// Pumps

int EN_getpumptype(EN_Project ph, int linkIndex, int* out_pumpType) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_pumpType != nullptr)
      *out_pumpType = -1;
    if (!validLink(*p, linkIndex))
      return kErrUndefinedLink;
    const int pump = pumpIndex(p->net, linkIndex);
    // The output already holds -1, so a link that is no pump gives both an error and a value that
    // is no pump type.
    if (pump == 0)
      return kErrUndefinedPump;
    if (out_pumpType != nullptr)
      *out_pumpType = p->net.pumps[pump].Ptype;
    return 0;
  });
}

int EN_getheadcurveindex(EN_Project ph, int linkIndex, int* out_curveIndex) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, linkIndex))
      return kErrUndefinedLink;
    const int pump = pumpIndex(p->net, linkIndex);
    if (pump == 0)
      return kErrUndefinedPump;
    // 0 is a normal answer here and means that the pump has no head curve.
    if (out_curveIndex != nullptr)
      *out_curveIndex = p->net.pumps[pump].Hcurve;
    return 0;
  });
}

int EN_setheadcurveindex(EN_Project ph, int linkIndex, int curveIndex) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validLink(*p, linkIndex))
      return kErrUndefinedLink;
    // Tested here because setPumpValue would pass over a link that is no pump and report success.
    if (pumpIndex(p->net, linkIndex) == 0)
      return kErrUndefinedPump;
    if (curveIndex < 0 || curveIndex > p->net.Ncurves())
      return kErrUndefinedCurve;
    // Preparation comes before the index is stored and recompiling after it: a curve that is
    // refused leaves the pump on its old one, and the solver then compiles the pump with its new
    // index.
    if (int code = prepareSolverPumpCurve(*p, curveIndex); code != 0)
      return code;
    if (int code = setPumpValue(*p, linkIndex, EN_PUMP_HCURVE, curveIndex); code != 0)
      return code;
    return recompileSolverPump(*p, linkIndex);
  });
}

}  // extern "C"
