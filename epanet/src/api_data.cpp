// EN_ entry points: time patterns, data curves, simple controls and rules.
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "api_common.h"
#include "error_codes.h"
#include "hydraulic_hooks.h"
#include "network.h"
#include "rules.h"
#include "text.h"
#include "units.h"

using namespace velto::epanet;

namespace {

// Patterns are numbered from 1 and the vector is indexed with that number directly, so with three
// patterns 1 to 3 pass while 0 and 4 fail. Zero is also what findPattern gives for an unknown ID,
// so an unchecked lookup result is refused here too.
bool validPattern(const Project& p, int index) {
  return index >= 1 && index <= p.net.Npats();
}
bool validCurve(const Project& p, int index) {
  return index >= 1 && index <= p.net.Ncurves();
}
// Element 0 of the vector is no control a caller can name; controls[index] and begin() + index
// both take the public number without subtracting 1.
bool validControl(const Project& p, int index) {
  return index >= 1 && index <= p.net.Ncontrols();
}
bool validRule(const Project& p, int index) {
  return index >= 1 && index <= p.net.Nrules();
}

// Checks and converts the arguments of a simple control.
int makeControl(const Project& p, int type, int linkIndex, double setting, int nodeIndex, double level,
                Control& c) {
  // A refusal further down can leave c half filled, for example with its link and setting but no
  // node. Callers therefore pass a local Control and copy it into the project only after a 0
  // return.
  const Network& net = p.net;
  const auto& u = p.Ucf;
  if (type < EN_LOWLEVEL || type > EN_TIMEOFDAY)
    return kErrInvalidParameter;
  if (linkIndex < 1 || linkIndex > net.Nlinks())
    return kErrUndefinedLink;
  const Link& l = net.links[linkIndex];
  if (l.Type == EN_CVPIPE)
    return kErrControlsCheckValve;
  // The closed marker is let through the test for negative numbers, and the finite test is needed
  // besides it because NaN compares false with everything. Level is only required to be finite
  // here, since a node's trigger pressure may be negative; the time branch refuses negatives
  // itself.
  if ((setting < 0.0 && setting != EN_SET_CLOSED) || !allFinite({setting, level}))
    return kErrIllegalNumber;
  c = Control{};
  c.Type = type;
  c.Link = linkIndex;
  // Open and closed arrive as marker values in the setting argument and become a Status. A pump
  // also gets a speed, 1.0 or 0.0, and a GPV keeps its link's Kc; other link types keep the
  // Setting that Control{} starts with.
  if (setting == EN_SET_OPEN || setting == EN_SET_CLOSED) {
    c.Status = setting == EN_SET_OPEN ? kOpen : kClosed;
    if (l.Type == EN_PUMP)
      c.Setting = setting == EN_SET_OPEN ? 1.0 : 0.0;
    if (l.Type == EN_GPV)
      c.Setting = l.Kc;
  } else {
    // A GPV can only be opened or closed by a control, so a plain number is refused with the same
    // code as a check valve.
    if (l.Type == EN_GPV)
      return kErrControlsCheckValve;
    // Check valves were turned away above, so what passes this test is a plain pipe or a pump.
    if (l.Type <= EN_PUMP) {
      // A number is a pipe's or a pump's status too (zero closes it); a pipe keeps it only to
      // give it back, as the reference does.
      c.Setting = setting;
      c.Status = setting == 0.0 ? kClosed : kOpen;
    } else {
      // Dividing by the unit factor gives the stored value, and controlSetting multiplies it back:
      // with a pressure factor of 2, a PRV setting of 50 is stored as 25 and read as 50. Valve
      // types not named here keep the number as given. Zero does not close a valve as it does a
      // pipe or pump: the status is active for any number.
      c.Setting = setting;
      if (l.Type == EN_PRV || l.Type == EN_PSV || l.Type == EN_PBV)
        c.Setting = setting / u[kPressure];
      else if (l.Type == EN_FCV)
        c.Setting = setting / u[kFlow];
      c.Status = kActive;
    }
  }
  // The two level types come first in the range checked above, so everything past EN_HILEVEL is a
  // time control and nodeIndex is ignored for it.
  if (type <= EN_HILEVEL) {
    if (nodeIndex < 1 || nodeIndex > net.Nnodes())
      return kErrUndefinedNode;
    const Node& n = net.nodes[nodeIndex];
    c.Node = nodeIndex;
    // Stored as an absolute grade, elevation plus level. Nodes numbered above Njuncs take level as
    // a height, junctions as a pressure, hence the two factors. With El 100, level 30 and a factor
    // of 2, Grade is 115. EN_getcontrol must choose its factor by the same test to give 30 back.
    c.Grade = nodeIndex > net.Njuncs ? n.El + level / u[kElev] : n.El + level / u[kPressure];
  } else {
    if (level < 0.0)
      return kErrIllegalNumber;
    // Node 0 marks a time control; EN_getcontrol relies on it to choose between reporting Grade
    // and Time.
    c.Node = 0;
    // As the reference: a clock time past midnight is kept as given (a file's is wrapped round).
    c.Time = controlSeconds(level);
  }
  return 0;
}

// Turns a stored setting back into the caller's units, the inverse of makeControl. A pump opened
// with EN_SET_OPEN was stored with a setting of 1.0, so it reads back as 1.0 and not as the
// marker.
double controlSetting(const Project& p, const Control& c) {
  const Link& l = p.net.links[c.Link];
  // Without a number of its own the control can only be reported as open or closed. A GPV goes the
  // same way because its Setting holds the link's Kc, which the caller never passed in.
  if (c.Setting == kMissing || l.Type == EN_GPV) {
    return c.Status == kClosed ? EN_SET_CLOSED : EN_SET_OPEN;
  }
  if (l.Type == EN_PRV || l.Type == EN_PSV || l.Type == EN_PBV)
    return c.Setting * p.Ucf[kPressure];
  if (l.Type == EN_FCV)
    return c.Setting * p.Ucf[kFlow];
  return c.Setting;
}

// Converts a curve's points when a curve becomes ready to use.
// Points of finite values whose x increase.
int checkCurvePoints(const double* x, const double* y, int n) {
  for (int i = 0; i < n; ++i) {
    if (!allFinite({x[i], y[i]}))
      return kErrIllegalNumber;
  }
  // Equal x values are refused as well as falling ones: 0, 10, 10 fails at the third point. A
  // single point passes, as there is no pair to compare.
  for (int i = 1; i < n; ++i) {
    if (x[i] <= x[i - 1])
      return kErrCurveNotIncreasing;
  }
  return 0;
}

// Pumps that use a curve recompute their coefficients after it changed.
int refreshCurveUsers(Project& p, int curve) {
  // Stops at the first pump that refuses the curve, so later pumps and all tanks are then left as
  // they were while earlier pumps are already changed. A caller that wants the old state back
  // needs a snapshot from curveUsers taken before the edit.
  for (int i = 1; i <= p.net.Npumps(); ++i) {
    if (p.net.pumps[i].Hcurve == curve) {
      if (int code = updatePumpParams(p, i); code != 0)
        return code;
    }
  }
  for (int t = 1; t <= p.net.Ntanks(); ++t) {
    if (p.net.tanks[t].Vcurve == curve)
      updateTankVolumes(p, t);
  }
  return 0;
}

// The pumps and tanks that use a curve, as they were before an edit of it, to put back (by plain
// assignment, which cannot fail) when the edit fails.
struct CurveUsers {
  // Each copy is paired with its 1-based index in the network, so putBack can write it to the same
  // place. The snapshot holds good only while no pump or tank is added or removed in between.
  std::vector<std::pair<int, Pump>> pumps;
  std::vector<std::pair<int, Tank>> tanks;
};

// Call it before the curve's points or its users are touched. It copies and so may run out of
// memory, which at that moment costs nothing because the project is still unchanged.
CurveUsers curveUsers(const Network& net, int curve) {
  CurveUsers users;
  for (int i = 1; i <= net.Npumps(); ++i) {
    if (net.pumps[i].Hcurve == curve)
      users.pumps.emplace_back(i, net.pumps[i]);
  }
  for (int t = 1; t <= net.Ntanks(); ++t) {
    if (net.tanks[t].Vcurve == curve)
      users.tanks.emplace_back(t, net.tanks[t]);
  }
  return users;
}

void putBack(Network& net, const CurveUsers& users) {
  for (const auto& [i, pump] : users.pumps)
    net.pumps[static_cast<std::size_t>(i)] = pump;
  for (const auto& [t, tank] : users.tanks)
    net.tanks[static_cast<std::size_t>(t)] = tank;
}

// Compiles an edited curve into the open solver. When that fails (its code, or out of memory),
// `undo` puts the network's curve and its users back, and the solver's curve is compiled again
// from them: the solver holds room for the points it had, so that needs nothing new, and were it
// not compiled before, it is simply left to the next compile.
template <typename Undo>
int recompileCurveOrUndo(Project& p, int curve, const Undo& undo) {
  // The undo passed in must not throw: it runs outside the inner try, so an exception from it
  // would replace the first error and skip the second compile. It runs at most once per call,
  // which matters for callers whose undo is a swap.
  const auto restore = [&] {
    undo();
    try {
      // Both the result and any exception of this second compile are dropped, so the caller sees
      // the error that caused the undo.
      recompileSolverCurve(p, curve);
    } catch (...) {
    }
  };
  int code = 0;
  try {
    code = recompileSolverCurve(p, curve);
  } catch (...) {
    restore();
    // Rethrown so that guarded, around the entry point, turns it into the failure code once the
    // network is back in its old state.
    throw;
  }
  if (code != 0)
    restore();
  return code;
}

// Finds an action by 1-based numbers, action 1 being element 0 of its list. A null return comes
// with a nonzero code and a valid pointer with code 0. The pointer leads into the rule's own
// vector, so use it before rules or actions are added or erased.
Action* actionOf(Project& p, int ruleIndex, int actionIndex, bool isElse, int& code) {
  code = 0;
  if (!validRule(p, ruleIndex)) {
    code = kErrUndefinedRule;
    return nullptr;
  }
  auto& actions = isElse ? p.net.rules[ruleIndex].elseActions : p.net.rules[ruleIndex].thenActions;
  if (actionIndex < 1 || actionIndex > static_cast<int>(actions.size())) {
    code = kErrUndefinedRuleClause;
    return nullptr;
  }
  return &actions[actionIndex - 1];
}

// The premise counterpart of actionOf, with the same contract: null goes with a nonzero code, and
// the pointer lasts only until the rule or its premises are moved.
Premise* premiseOf(Project& p, int ruleIndex, int premiseIndex, int& code) {
  code = 0;
  if (!validRule(p, ruleIndex)) {
    code = kErrUndefinedRule;
    return nullptr;
  }
  auto& premises = p.net.rules[ruleIndex].premises;
  if (premiseIndex < 1 || premiseIndex > static_cast<int>(premises.size())) {
    code = kErrUndefinedRuleClause;
    return nullptr;
  }
  return &premises[premiseIndex - 1];
}

// Shared by the THEN and ELSE getters. Null outputs are skipped, so a caller can ask for one field
// alone, and on an error none of the outputs is written. It may throw like other bodies, so its
// callers wrap it in guarded.
int getAction(EN_Project ph, int ruleIndex, int actionIndex, bool isElse, int* link, int* status,
              double* setting) {
  VELTO_OPEN_PROJECT(ph, p)
  int code = 0;
  const Action* a = actionOf(*p, ruleIndex, actionIndex, isElse, code);
  if (a == nullptr)
    return code;
  if (link != nullptr)
    *link = a->link;
  if (status != nullptr)
    *status = a->status;
  if (setting != nullptr)
    *setting = a->setting;
  return 0;
}

// Shared by the THEN and ELSE setters. All arguments are checked before the first write, so a
// refused call leaves the action whole.
int setAction(EN_Project ph, int ruleIndex, int actionIndex, bool isElse, int link, int status,
              double setting) {
  VELTO_OPEN_PROJECT(ph, p)
  int code = 0;
  Action* a = actionOf(*p, ruleIndex, actionIndex, isElse, code);
  if (a == nullptr)
    return code;
  if (link < 1 || link > p->net.Nlinks())
    return kErrUndefinedLink;
  if (p->net.links[link].Type == EN_CVPIPE)
    return kErrControlsCheckValve;
  if (status > EN_R_IS_ACTIVE)
    return kErrInvalidParameter;
  // The setting is checked only when it will be used; with a positive status it is ignored,
  // whatever it holds.
  if (status <= 0 && !allFinite({setting}))
    return kErrIllegalNumber;
  a->link = link;
  // An action carries either a status or a setting, the other field being marked as unused. Status
  // 0 with setting 75 is stored as -1 and 75; status 2 with setting 75 is stored as 2 and
  // kMissing.
  a->status = status > 0 ? status : -1;
  a->setting = status > 0 ? kMissing : setting;
  return 0;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Patterns

int EN_addpattern(EN_Project ph, const char* id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    return addPattern(*p, textOf(id));
  });
}

// Refused while either solver is open, so a pattern cannot be removed in the middle of a run.
int EN_deletepattern(EN_Project ph, int index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag || p->OpenQflag)
      return kErrSolverActive;
    return deletePattern(*p, index);
  });
}

// An unknown ID answers the error and also writes 0 to the output, which no valid pattern has as
// its index.
int EN_getpatternindex(EN_Project ph, const char* id, int* out_index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    const int index = findPattern(p->net, textOf(id));
    if (out_index != nullptr)
      *out_index = index;
    return index == 0 ? kErrUndefinedPattern : 0;
  });
}

// The buffer needs room for kMaxId characters and the terminator. It is emptied before the index
// is checked, so after a bad index the caller holds an empty string and not old contents.
int EN_getpatternid(EN_Project ph, int index, char* out_id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_id != nullptr)
      out_id[0] = '\0';
    if (!validPattern(*p, index))
      return kErrUndefinedPattern;
    copyOut(out_id, p->net.patterns[index].ID, kMaxId);
    return 0;
  });
}

int EN_setpatternid(EN_Project ph, int index, const char* id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validPattern(*p, index))
      return kErrUndefinedPattern;
    const std::string_view name = textOf(id);
    if (!validId(name))
      return kErrInvalidId;
    const int other = findPattern(p->net, name);
    // A match on the pattern itself is allowed, so setting the ID it already has succeeds.
    if (other > 0 && other != index)
      return kErrDuplicateId;
    p->net.patterns[index].ID = std::string(name);
    return 0;
  });
}

int EN_getpatternlen(EN_Project ph, int index, int* out_len) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validPattern(*p, index))
      return kErrUndefinedPattern;
    if (out_len != nullptr)
      *out_len = static_cast<int>(p->net.patterns[index].F.size());
    return 0;
  });
}

// The output is set to 0.0 before the checks, so a failed call still leaves a defined number.
// Periods count from 1: period 1 reads f[0].
int EN_getpatternvalue(EN_Project ph, int index, int period, double* out_value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_value != nullptr)
      *out_value = 0.0;
    if (!validPattern(*p, index))
      return kErrUndefinedPattern;
    const auto& f = p->net.patterns[index].F;
    if (period < 1 || period > static_cast<int>(f.size()))
      return kErrInvalidParameter;
    if (out_value != nullptr)
      *out_value = f[period - 1];
    return 0;
  });
}

int EN_setpatternvalue(EN_Project ph, int index, int period, double value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validPattern(*p, index))
      return kErrUndefinedPattern;
    // Only existing periods can be changed; unlike a curve's points, a value one past the end does
    // not lengthen the pattern. EN_setpattern is the call that changes the length.
    auto& f = p->net.patterns[index].F;
    if (period < 1 || period > static_cast<int>(f.size()))
      return kErrInvalidParameter;
    if (!std::isfinite(value))
      return kErrIllegalNumber;
    f[period - 1] = value;
    return 0;
  });
}

int EN_getaveragepatternvalue(EN_Project ph, int index, double* out_value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validPattern(*p, index))
      return kErrUndefinedPattern;
    const auto& f = p->net.patterns[index].F;
    double sum = 0.0;
    for (double v : f)
      sum += v;
    // An empty pattern gives 0.0, which avoids dividing zero by zero.
    if (out_value != nullptr)
      *out_value = f.empty() ? 0.0 : sum / static_cast<double>(f.size());
    return 0;
  });
}

int EN_setpattern(EN_Project ph, int index, double* values, int len) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validPattern(*p, index))
      return kErrUndefinedPattern;
    if (values == nullptr || len <= 0)
      return kErrIllegalNumber;
    for (int i = 0; i < len; ++i) {
      if (!std::isfinite(values[i]))
        return kErrIllegalNumber;
    }
    // The copy is built first because it is the step that can run out of memory; the swap cannot
    // fail. The pattern takes the new length, longer or shorter, and the old factors are freed
    // with the local vector.
    std::vector<double> factors(values, values + len);
    p->net.patterns[index].F.swap(factors);
    return 0;
  });
}

int EN_loadpatternfile(EN_Project ph, const char* filename, const char* id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    std::ifstream in{std::string(textOf(filename))};
    if (!in)
      return kErrOpenInputFile;
    std::vector<double> factors;
    std::string line;
    // Line breaks carry no meaning: a line with 1.0 1.2 followed by a line with 0.8 gives three
    // periods. One token that is not a number rejects the whole file.
    while (std::getline(in, line)) {
      for (std::string_view token : splitTokens(line)) {
        double v = 0.0;
        if (!parseNumber(token, v))
          return kErrIllegalNumber;
        factors.push_back(v);
      }
    }
    if (factors.empty())
      return kErrEmptyPattern;
    // The project is first touched here, after the entire file has been read and parsed, so a bad
    // or empty file neither creates a pattern nor changes an existing one.
    int index = findPattern(p->net, textOf(id));
    if (index == 0) {
      if (int code = addPattern(*p, textOf(id)); code != 0)
        return code;
      // A new pattern goes to the end, so the count is its index.
      index = p->net.Npats();
    }
    p->net.patterns[index].F.swap(factors);
    return 0;
  });
}

// ---------------------------------------------------------------------------
// Curves

int EN_addcurve(EN_Project ph, const char* id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (int code = addCurve(*p, textOf(id)); code != 0)
      return code;
    // An open solver that cannot take the curve leaves the project without it.
    return recompileCurveOrUndo(*p, p->net.Ncurves(), [p] { p->net.curves.pop_back(); });
  });
}

int EN_deletecurve(EN_Project ph, int index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag || p->OpenQflag)
      return kErrSolverActive;
    return deleteCurve(*p, index);
  });
}

int EN_getcurveindex(EN_Project ph, const char* id, int* out_index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    const int index = findCurve(p->net, textOf(id));
    if (out_index != nullptr)
      *out_index = index;
    return index == 0 ? kErrUndefinedCurve : 0;
  });
}

int EN_getcurveid(EN_Project ph, int index, char* out_id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_id != nullptr)
      out_id[0] = '\0';
    if (!validCurve(*p, index))
      return kErrUndefinedCurve;
    copyOut(out_id, p->net.curves[index].ID, kMaxId);
    return 0;
  });
}

int EN_setcurveid(EN_Project ph, int index, const char* id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validCurve(*p, index))
      return kErrUndefinedCurve;
    const std::string_view name = textOf(id);
    if (!validId(name))
      return kErrInvalidId;
    const int other = findCurve(p->net, name);
    if (other > 0 && other != index)
      return kErrDuplicateId;
    p->net.curves[index].ID = std::string(name);
    return 0;
  });
}

int EN_getcurvelen(EN_Project ph, int index, int* out_len) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validCurve(*p, index))
      return kErrUndefinedCurve;
    if (out_len != nullptr)
      *out_len = static_cast<int>(p->net.curves[index].X.size());
    return 0;
  });
}

int EN_getcurvetype(EN_Project ph, int index, int* out_type) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validCurve(*p, index))
      return kErrUndefinedCurve;
    if (out_type != nullptr)
      *out_type = p->net.curves[index].Type;
    return 0;
  });
}

int EN_setcurvetype(EN_Project ph, int index, int type) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validCurve(*p, index))
      return kErrUndefinedCurve;
    if (type < EN_VOLUME_CURVE || type > EN_VALVE_CURVE)
      return kErrInvalidParameter;
    // The solver's copy of the curve is compiled again after a change of type, even though the
    // points stay the same.
    p->net.curves[index].Type = type;
    return recompileSolverCurve(*p, index);
  });
}

int EN_getcurvevalue(EN_Project ph, int curveIndex, int pointIndex, double* out_x, double* out_y) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validCurve(*p, curveIndex))
      return kErrUndefinedCurve;
    const Curve& c = p->net.curves[curveIndex];
    if (pointIndex < 1 || pointIndex > static_cast<int>(c.X.size()))
      return kErrInvalidParameter;
    if (out_x != nullptr)
      *out_x = c.X[pointIndex - 1];
    if (out_y != nullptr)
      *out_y = c.Y[pointIndex - 1];
    return 0;
  });
}

// Replaces a point, or appends one when pointIndex is one past the last. The order of work is
// fixed: check, take the snapshot, edit, refresh the pumps and tanks, then compile for the solver.
int EN_setcurvevalue(EN_Project ph, int curveIndex, int pointIndex, double x, double y) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validCurve(*p, curveIndex))
      return kErrUndefinedCurve;
    Network& net = p->net;
    Curve& c = net.curves[curveIndex];
    const int n = static_cast<int>(c.X.size());
    if (pointIndex < 1 || pointIndex > n + 1)
      return kErrInvalidParameter;
    if (!allFinite({x, y}))
      return kErrIllegalNumber;
    // In zero-based terms pointIndex - 2 is the point before and pointIndex the one after. With x
    // values 0, 10, 20, point 2 must lie strictly between 0 and 20. The first point has no left
    // neighbour, and the last or an appended one has no right neighbour, so those tests are
    // skipped.
    if (pointIndex > 1 && x <= c.X[pointIndex - 2])
      return kErrCurveNotIncreasing;
    if (pointIndex < n && x >= c.X[pointIndex])
      return kErrCurveNotIncreasing;
    // Taken before the points change, because the refresh below overwrites what pumps and tanks
    // have derived from the old curve.
    const CurveUsers users = curveUsers(net, curveIndex);
    const bool appended = pointIndex == n + 1;
    double oldX = 0.0, oldY = 0.0;
    if (appended) {
      // Room for the point in both, so that neither takes it alone.
      c.X.reserve(c.X.size() + 1);
      c.Y.reserve(c.Y.size() + 1);
      c.X.push_back(x);
      c.Y.push_back(y);
    } else {
      // The old coordinates are kept for the undo below, which only assigns or pops and so cannot
      // fail for lack of memory.
      oldX = std::exchange(c.X[pointIndex - 1], x);
      oldY = std::exchange(c.Y[pointIndex - 1], y);
    }
    // A point its pump cannot use stays, answered with 227 (the reference keeps it too).
    if (int code = refreshCurveUsers(*p, curveIndex); code != 0)
      return code;
    return recompileCurveOrUndo(*p, curveIndex, [&] {
      if (appended) {
        c.X.pop_back();
        c.Y.pop_back();
      } else {
        c.X[pointIndex - 1] = oldX;
        c.Y[pointIndex - 1] = oldY;
      }
      putBack(net, users);
    });
  });
}

// No array size is passed in, so each array given must hold as many values as EN_getcurvelen
// reports. Either array may be null, for instance to ask for the ID and the count alone.
int EN_getcurve(EN_Project ph, int index, char* out_id, int* out_nPoints, double* out_xValues,
                double* out_yValues) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validCurve(*p, index))
      return kErrUndefinedCurve;
    const Curve& c = p->net.curves[index];
    copyOut(out_id, c.ID, kMaxId);
    if (out_nPoints != nullptr)
      *out_nPoints = static_cast<int>(c.X.size());
    for (std::size_t i = 0; i < c.X.size(); ++i) {
      if (out_xValues != nullptr)
        out_xValues[i] = c.X[i];
      if (out_yValues != nullptr)
        out_yValues[i] = c.Y[i];
    }
    return 0;
  });
}

int EN_setcurve(EN_Project ph, int index, double* xValues, double* yValues, int nPoints) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validCurve(*p, index))
      return kErrUndefinedCurve;
    if (xValues == nullptr || yValues == nullptr || nPoints <= 0)
      return kErrIllegalNumber;
    if (int code = checkCurvePoints(xValues, yValues, nPoints); code != 0)
      return code;
    // The new points, and what their users derive from the curve, are put in place only once
    // every user takes them: a refused curve (227) leaves the old one and all it gave.
    std::vector<double> x(xValues, xValues + nPoints), y(yValues, yValues + nPoints);
    Network& net = p->net;
    const CurveUsers users = curveUsers(net, index);
    Curve& c = net.curves[index];
    // After the swaps x and y hold the old points, so undo is the same pair of swaps. It must run
    // once only, since a second run would bring the new points back; the refresh failure below
    // therefore returns without reaching recompileCurveOrUndo.
    c.X.swap(x);
    c.Y.swap(y);
    const auto undo = [&] {
      c.X.swap(x);
      c.Y.swap(y);
      putBack(net, users);
    };
    if (int code = refreshCurveUsers(*p, index); code != 0) {
      undo();
      return code;
    }
    return recompileCurveOrUndo(*p, index, undo);
  });
}

// ---------------------------------------------------------------------------
// Simple controls

int EN_addcontrol(EN_Project ph, int type, int linkIndex, double setting, int nodeIndex, double level,
                  int* out_index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    Control c;
    if (int code = makeControl(*p, type, linkIndex, setting, nodeIndex, level, c); code != 0)
      return code;
    p->net.controls.push_back(c);
    // An open solver that cannot take the control leaves the project without it.
    int code = 0;
    // Same scheme as recompileCurveOrUndo: the control is removed again whether the compile
    // answers a code or throws. It was added last, so pop_back takes off the right one.
    try {
      code = recompileSolverControl(*p, p->net.Ncontrols());
    } catch (...) {
      p->net.controls.pop_back();
      throw;
    }
    if (code != 0) {
      p->net.controls.pop_back();
      return code;
    }
    // Written only on success; after an error the caller's variable keeps its former value.
    if (out_index != nullptr)
      *out_index = p->net.Ncontrols();
    return 0;
  });
}

int EN_deletecontrol(EN_Project ph, int index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validControl(*p, index))
      return kErrUndefinedControl;
    // Later controls move down by one, so deleting control 2 of 3 turns the old 3 into 2. That is
    // why all controls are compiled again and not just one, and why callers must not keep old
    // indexes.
    p->net.controls.erase(p->net.controls.begin() + index);
    return recompileSolverControls(*p);
  });
}

int EN_getcontrol(EN_Project ph, int index, int* out_type, int* out_linkIndex, double* out_setting,
                  int* out_nodeIndex, double* out_level) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validControl(*p, index))
      return kErrUndefinedControl;
    const Control& c = p->net.controls[index];
    const Network& net = p->net;
    if (out_type != nullptr)
      *out_type = c.Type;
    if (out_linkIndex != nullptr)
      *out_linkIndex = c.Link;
    if (out_setting != nullptr)
      *out_setting = controlSetting(*p, c);
    if (out_nodeIndex != nullptr)
      *out_nodeIndex = c.Node;
    if (out_level != nullptr) {
      // The inverse of the last part of makeControl: the node's elevation is taken off Grade and
      // the rest converted by the factor for its kind. It uses the current elevation, so changing
      // a node's El after the control was made changes the level reported. A time control gives
      // its stored Time.
      if (c.Node > 0) {
        const double head = c.Grade - net.nodes[c.Node].El;
        *out_level = c.Node > net.Njuncs ? head * p->Ucf[kElev] : head * p->Ucf[kPressure];
      } else {
        *out_level = static_cast<double>(c.Time);
      }
    }
    return 0;
  });
}

int EN_setcontrol(EN_Project ph, int index, int type, int linkIndex, double setting, int nodeIndex,
                  double level) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validControl(*p, index))
      return kErrUndefinedControl;
    Control c;
    if (int code = makeControl(*p, type, linkIndex, setting, nodeIndex, level, c); code != 0)
      return code;
    // makeControl starts from a fresh Control, so without this line editing a disabled control
    // would put the flag back to its default.
    c.isEnabled = p->net.controls[index].isEnabled;
    p->net.controls[index] = c;
    return recompileSolverControl(*p, index);
  });
}

int EN_getcontrolenabled(EN_Project ph, int index, int* out_enabled) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validControl(*p, index))
      return kErrUndefinedControl;
    if (out_enabled != nullptr)
      *out_enabled = p->net.controls[index].isEnabled ? 1 : 0;
    return 0;
  });
}

int EN_setcontrolenabled(EN_Project ph, int index, int enabled) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validControl(*p, index))
      return kErrUndefinedControl;
    // Strictly 0 or 1: other nonzero values are refused and not taken as true.
    if (enabled != 0 && enabled != 1)
      return kErrInvalidParameter;
    p->net.controls[index].isEnabled = enabled == 1;
    return 0;
  });
}

// ---------------------------------------------------------------------------
// Rules

int EN_addrule(EN_Project ph, char* rule) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    return addRulesFromText(*p, textOf(rule));
  });
}

int EN_deleterule(EN_Project ph, int index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validRule(*p, index))
      return kErrUndefinedRule;
    // Rules after the deleted one move down by one, so indexes held by the caller for them are out
    // of date after this call.
    p->net.rules.erase(p->net.rules.begin() + index);
    return 0;
  });
}

// The three counts are the upper limits for the 1-based premise and action numbers that the calls
// below accept.
int EN_getrule(EN_Project ph, int index, int* out_nPremises, int* out_nThenActions, int* out_nElseActions,
               double* out_priority) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validRule(*p, index))
      return kErrUndefinedRule;
    const Rule& r = p->net.rules[index];
    if (out_nPremises != nullptr)
      *out_nPremises = static_cast<int>(r.premises.size());
    if (out_nThenActions != nullptr)
      *out_nThenActions = static_cast<int>(r.thenActions.size());
    if (out_nElseActions != nullptr)
      *out_nElseActions = static_cast<int>(r.elseActions.size());
    if (out_priority != nullptr)
      *out_priority = r.priority;
    return 0;
  });
}

int EN_getruleID(EN_Project ph, int index, char* out_id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_id != nullptr)
      out_id[0] = '\0';
    if (!validRule(*p, index))
      return kErrUndefinedRule;
    copyOut(out_id, p->net.rules[index].label, kMaxId);
    return 0;
  });
}

int EN_getpremise(EN_Project ph, int ruleIndex, int premiseIndex, int* out_logop, int* out_object,
                  int* out_objIndex, int* out_variable, int* out_relop, int* out_status, double* out_value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    const Premise* pr = premiseOf(*p, ruleIndex, premiseIndex, code);
    if (pr == nullptr)
      return code;
    if (out_logop != nullptr)
      *out_logop = pr->logop;
    if (out_object != nullptr)
      *out_object = pr->object;
    if (out_objIndex != nullptr)
      *out_objIndex = pr->index;
    if (out_variable != nullptr)
      *out_variable = pr->variable;
    if (out_relop != nullptr)
      *out_relop = pr->relop;
    if (out_status != nullptr)
      *out_status = pr->status;
    if (out_value != nullptr)
      *out_value = pr->value;
    return 0;
  });
}

int EN_setpremise(EN_Project ph, int ruleIndex, int premiseIndex, int logop, int object, int objIndex,
                  int variable, int relop, int status, double value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    Premise* pr = premiseOf(*p, ruleIndex, premiseIndex, code);
    if (pr == nullptr)
      return code;
    // Ranges are tested first so that the object kind is known to be valid before it decides which
    // count limits objIndex. Status 0 is accepted here and means that the premise compares a
    // value.
    if (logop < 1 || logop > 3 || object < EN_R_NODE || object > EN_R_SYSTEM || variable < EN_R_DEMAND ||
        variable > EN_R_DRAINTIME || relop < EN_R_EQ || relop > EN_R_ABOVE || status < 0 ||
        status > EN_R_IS_ACTIVE) {
      return kErrInvalidParameter;
    }
    // Only nodes and links need an index; for the system object objIndex is ignored and 0 stored.
    // As with actions, a positive status displaces the number: status 2 with value 40 is stored as
    // 2 and kMissing, status 0 with value 40 as 0 and 40.
    if (object == EN_R_NODE && (objIndex < 1 || objIndex > p->net.Nnodes()))
      return kErrUndefinedNode;
    if (object == EN_R_LINK && (objIndex < 1 || objIndex > p->net.Nlinks()))
      return kErrUndefinedLink;
    *pr = Premise{logop, object, object == EN_R_SYSTEM ? 0 : objIndex, variable,
                  relop, status, status > 0 ? kMissing : value};
    return 0;
  });
}

int EN_setpremiseindex(EN_Project ph, int ruleIndex, int premiseIndex, int objIndex) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    Premise* pr = premiseOf(*p, ruleIndex, premiseIndex, code);
    if (pr == nullptr)
      return code;
    // The limit depends on the object kind already stored in the premise, so to change kind and
    // index together use EN_setpremise.
    if (pr->object == EN_R_NODE && (objIndex < 1 || objIndex > p->net.Nnodes()))
      return kErrUndefinedNode;
    if (pr->object == EN_R_LINK && (objIndex < 1 || objIndex > p->net.Nlinks()))
      return kErrUndefinedLink;
    pr->index = objIndex;
    return 0;
  });
}

int EN_setpremisestatus(EN_Project ph, int ruleIndex, int premiseIndex, int status) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    Premise* pr = premiseOf(*p, ruleIndex, premiseIndex, code);
    if (pr == nullptr)
      return code;
    // Zero is refused here, so this call cannot take a status away; EN_setpremise can, by
    // rewriting the whole premise.
    if (status < EN_R_IS_OPEN || status > EN_R_IS_ACTIVE)
      return kErrInvalidParameter;
    pr->status = status;
    return 0;
  });
}

int EN_setpremisevalue(EN_Project ph, int ruleIndex, int premiseIndex, double value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    Premise* pr = premiseOf(*p, ruleIndex, premiseIndex, code);
    if (pr == nullptr)
      return code;
    if (!allFinite({value}))
      return kErrIllegalNumber;
    pr->value = value;
    return 0;
  });
}

// The handle and the open project are checked inside getAction, and false selects the THEN list.
int EN_getthenaction(EN_Project ph, int ruleIndex, int actionIndex, int* out_linkIndex, int* out_status,
                     double* out_setting) {
  return guarded([&]() -> int {
    return getAction(ph, ruleIndex, actionIndex, false, out_linkIndex, out_status, out_setting);
  });
}

int EN_setthenaction(EN_Project ph, int ruleIndex, int actionIndex, int linkIndex, int status,
                     double setting) {
  return guarded(
      [&]() -> int { return setAction(ph, ruleIndex, actionIndex, false, linkIndex, status, setting); });
}

// The same path as EN_getthenaction, with true selecting the ELSE list. The two lists are numbered
// separately, each from 1.
int EN_getelseaction(EN_Project ph, int ruleIndex, int actionIndex, int* out_linkIndex, int* out_status,
                     double* out_setting) {
  return guarded([&]() -> int {
    return getAction(ph, ruleIndex, actionIndex, true, out_linkIndex, out_status, out_setting);
  });
}

int EN_setelseaction(EN_Project ph, int ruleIndex, int actionIndex, int linkIndex, int status,
                     double setting) {
  return guarded(
      [&]() -> int { return setAction(ph, ruleIndex, actionIndex, true, linkIndex, status, setting); });
}

int EN_setrulepriority(EN_Project ph, int index, double priority) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validRule(*p, index))
      return kErrUndefinedRule;
    // Any finite priority is accepted, negative ones included.
    if (!allFinite({priority}))
      return kErrIllegalNumber;
    p->net.rules[index].priority = priority;
    return 0;
  });
}

int EN_getruleenabled(EN_Project ph, int index, int* out_enabled) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validRule(*p, index))
      return kErrUndefinedRule;
    if (out_enabled != nullptr)
      *out_enabled = p->net.rules[index].isEnabled ? 1 : 0;
    return 0;
  });
}

int EN_setruleenabled(EN_Project ph, int index, int enabled) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validRule(*p, index))
      return kErrUndefinedRule;
    if (enabled != 0 && enabled != 1)
      return kErrInvalidParameter;
    p->net.rules[index].isEnabled = enabled == 1;
    return 0;
  });
}

}  // extern "C"
