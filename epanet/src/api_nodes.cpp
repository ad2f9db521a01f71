// EN_ entry points: nodes, coordinates and nodal demands.
#include <algorithm>
#include <cmath>

#include "api_common.h"
#include "constants.h"
#include "error_codes.h"
#include "hydraulic_hooks.h"
#include "hydraulic_results.h"
#include "network.h"
#include "quality.h"
#include "units.h"

using namespace velto::epanet;

namespace {

bool validNode(const Project& p, int index) {
  return index >= 1 && index <= p.net.Nnodes();
}

bool inControls(const Project& p, int node) {
  return nodeInControls(p, node);
}

int getTankValue(const Project& p, int index, int property, double& v) {
  const Network& net = p.net;
  const auto& u = p.Ucf;
  const int t = tankIndex(net, index);
  const Node& n = net.nodes[index];
  const Tank* tk = t > 0 ? &net.tanks[t] : nullptr;
  const bool isTank = tk != nullptr && n.Type == EN_TANK;
  switch (property) {
    case EN_TANKLEVEL:
      v = tk ? (tk->H0 - n.El) * u[kElev] : 0.0;
      return 0;
    case EN_INITVOLUME:
      v = isTank ? tk->V0 * u[kVolume] : 0.0;
      return 0;
    case EN_MIXMODEL:
      v = isTank ? tk->MixModel : 0.0;
      return 0;
    case EN_MIXZONEVOL:
      v = isTank ? tk->V1frac * tk->Vmax * u[kVolume] : 0.0;
      return 0;
    case EN_TANKDIAM:
      v = isTank ? tankDiameter(tk->A) * u[kElev] : 0.0;
      return 0;
    case EN_MINVOLUME:
      v = isTank ? tk->Vmin * u[kVolume] : 0.0;
      return 0;
    case EN_VOLCURVE:
      v = isTank ? tk->Vcurve : 0.0;
      return 0;
    case EN_MINLEVEL:
      v = isTank ? (tk->Hmin - n.El) * u[kElev] : 0.0;
      return 0;
    case EN_MAXLEVEL:
      v = isTank ? (tk->Hmax - n.El) * u[kElev] : 0.0;
      return 0;
    case EN_MIXFRACTION:
      v = isTank ? tk->V1frac : 1.0;
      return 0;
    case EN_TANK_KBULK:
      v = tk ? tk->Kb * kSecPerDay : 0.0;
      return 0;
    case EN_TANKVOLUME:
      v = isTank ? tk->V0 * u[kVolume] : 0.0;
      return 0;
    case EN_MAXVOLUME:
      v = isTank ? tk->Vmax * u[kVolume] : 0.0;
      return 0;
    case EN_CANOVERFLOW:
      v = isTank && tk->CanOverflow ? 1.0 : 0.0;
      return 0;
    default:
      return kErrInvalidParameter;
  }
}

int getNodeValue(const Project& p, int index, int property, double& v) {
  const Network& net = p.net;
  const auto& u = p.Ucf;
  const Node& n = net.nodes[index];
  const bool junction = index <= net.Njuncs;
  v = 0.0;
  if (hydraulicNodeResult(p, index, property, v))
    return 0;
  switch (property) {
    case EN_ELEVATION:
      v = n.El * u[kElev];
      return 0;
    case EN_BASEDEMAND:
      v = junction && !n.D.empty() ? n.D.front().Base * u[kDemand] : 0.0;
      return 0;
    case EN_PATTERN:
      if (junction)
        v = n.D.empty() ? 0.0 : n.D.front().Pat;
      else
        v = n.Type == EN_RESERVOIR ? net.tanks[tankIndex(net, index)].Pat : 0.0;
      return 0;
    case EN_EMITTER:
      v = junction ? emitterToUser(p, n.Ke) : 0.0;
      return 0;
    case EN_INITQUAL:
      v = n.C0 * u[kQuality];
      return 0;
    case EN_SOURCEQUAL:
    case EN_SOURCEPAT:
    case EN_SOURCETYPE:
      if (!n.HasSource)
        return kErrUndefinedSource;
      v = property == EN_SOURCEQUAL ? n.S.C0 : property == EN_SOURCEPAT ? n.S.Pat : n.S.Type;
      return 0;
    case EN_SOURCEMASS:
      if (!n.HasSource)
        return kErrUndefinedSource;
      v = sourceMassResult(p, index);
      return 0;
    case EN_QUALITY:
      v = nodeQualityResult(p, index) * u[kQuality];
      return 0;
    case EN_DEMAND:
    case EN_HEAD:
    case EN_DEMANDDEFICIT:
    case EN_EMITTERFLOW:
    case EN_LEAKAGEFLOW:
    case EN_DEMANDFLOW:
    case EN_FULLDEMAND:
      return 0;  // results of an analysis (none before hydraulics are solved)
    case EN_PRESSURE:
      v = -n.El * u[kPressure];
      return 0;
    case EN_NODE_INCONTROL:
      v = inControls(p, index) ? 1.0 : 0.0;
      return 0;
    default:
      return getTankValue(p, index, property, v);
  }
}

// Sets a tank's levels (user units); keeps min <= init <= max.
int setTankLevels(Project& p, int t, double init, double min, double max) {
  Tank& tk = p.net.tanks[t];
  const Node& n = p.net.nodes[tk.Node];
  const double ucf = p.Ucf[kElev];
  if (min < 0.0 || max < 0.0 || init < 0.0)
    return kErrIllegalNodeValue;
  if (init < min || init > max || min > max)
    return kErrInvalidTankLevels;
  tk.L0 = init / ucf;
  tk.Lmin = min / ucf;
  tk.Lmax = max / ucf;
  tk.H0 = n.El + tk.L0;
  tk.Hmin = n.El + tk.Lmin;
  tk.Hmax = n.El + tk.Lmax;
  return 0;
}

// Whether a volume curve spans the levels from `minLevel` to `maxLevel` (user units).
bool curveSpansLevels(const Curve& c, double minLevel, double maxLevel) {
  return !c.X.empty() && minLevel >= c.X.front() && maxLevel <= c.X.back();
}

// The tank setters change only the volumes the reference works out again on each call, and keep
// the others as they were (so a minimum level set leaves the initial volume the run starts from):
// the run and the getters then follow it.
int setTankValue(Project& p, int index, int property, double value) {
  Network& net = p.net;
  const auto& u = p.Ucf;
  const int t = tankIndex(net, index);
  if (t == 0)
    return kErrNotATank;
  Tank& tk = net.tanks[t];
  Node& n = net.nodes[index];
  const bool reservoir = n.Type == EN_RESERVOIR;
  const Curve* curve = tk.Vcurve > 0 && tk.Vcurve <= net.Ncurves() ? &net.curves[tk.Vcurve] : nullptr;
  switch (property) {
    case EN_TANKLEVEL:
      if (reservoir) {
        n.El = value / u[kElev];
        tk.H0 = tk.Hmin = tk.Hmax = n.El;
        return 0;
      } else {
        const double level = value / u[kElev];
        if (n.El + level > tk.Hmax || n.El + level < tk.Hmin)
          return kErrInvalidTankLevels;
        tk.L0 = level;
        tk.H0 = n.El + level;
        tk.V0 = tankVolume(p, t, tk.H0);
        return 0;
      }
    case EN_TANKDIAM: {
      if (reservoir)
        return kErrNotATank;
      if (value <= 0.0)
        return kErrIllegalNodeValue;
      const double d = value / u[kElev];
      tk.GivenDiam = d;
      tk.A = tankArea(d);
      // A diameter takes the tank off its volume curve, its bottom's volume then that of the
      // cylinder; a cylinder keeps its minimum volume.
      if (tk.Vcurve > 0) {
        tk.Vcurve = 0;
        tk.Vmin = tk.A * (tk.Hmin - n.El);
      }
      tk.V0 = tankVolume(p, t, tk.H0);
      tk.Vmax = tankVolume(p, t, tk.Hmax);
      return 0;
    }
    case EN_MINVOLUME:
      if (reservoir)
        return kErrNotATank;
      if (value < 0.0)
        return kErrIllegalNodeValue;
      if (tk.Vcurve > 0)  // the curve gives the volumes
        return kErrInvalidTankLevels;
      tk.GivenVmin = value / u[kVolume];
      tk.Vmin = value > 0.0 ? value / u[kVolume] : tk.A * (tk.Hmin - n.El);
      tk.V0 = tankVolume(p, t, tk.H0);
      tk.Vmax = tankVolume(p, t, tk.Hmax);
      return 0;
    case EN_MINLEVEL: {
      if (reservoir)
        return kErrNotATank;
      if (value < 0.0)
        return kErrIllegalNodeValue;
      const double h = n.El + value / u[kElev];
      // A curve without a point spans no level (as EN_VOLCURVE takes it).
      if (h > tk.H0 || (curve != nullptr && (curve->X.empty() || value < curve->X.front())))
        return kErrInvalidTankLevels;
      tk.Lmin = value / u[kElev];
      tk.Hmin = h;
      if (curve != nullptr)
        tk.Vmin = tankVolume(p, t, h);
      return 0;
    }
    case EN_MAXLEVEL: {
      if (reservoir)
        return kErrNotATank;
      if (value < 0.0)
        return kErrIllegalNodeValue;
      const double h = n.El + value / u[kElev];
      if (h < tk.H0 || (curve != nullptr && (curve->X.empty() || value > curve->X.back())))
        return kErrInvalidTankLevels;
      tk.Lmax = value / u[kElev];
      tk.Hmax = h;
      tk.Vmax = tankVolume(p, t, h);
      return 0;
    }
    case EN_MIXMODEL:
      if (reservoir)
        return kErrNotATank;
      if (value < 0.0 || value > 3.0)
        return kErrIllegalNodeValue;
      tk.MixModel = static_cast<int>(value);
      return 0;
    case EN_MIXFRACTION:
      if (reservoir)
        return kErrNotATank;
      if (value < 0.0 || value > 1.0)
        return kErrIllegalNodeValue;
      tk.V1frac = value;
      return 0;
    case EN_TANK_KBULK:
      if (reservoir)
        return kErrNotATank;
      tk.Kb = value / kSecPerDay;
      return 0;
    case EN_VOLCURVE: {
      if (reservoir)
        return kErrNotATank;
      const int c = static_cast<int>(std::lround(value));
      if (c < 1 || c > net.Ncurves())
        return kErrUndefinedPattern;  // the reference's answer for a curve it does not have
      if (!curveSpansLevels(net.curves[c], (tk.Hmin - n.El) * u[kElev], (tk.Hmax - n.El) * u[kElev]))
        return kErrInvalidTankLevels;
      tk.Vcurve = c;
      updateTankVolumes(p, t);
      return 0;
    }
    case EN_CANOVERFLOW:
      if (reservoir)
        return kErrNotATank;
      tk.CanOverflow = value != 0.0;
      return 0;
    default:
      return kErrInvalidParameter;
  }
}

int setNodeValue(Project& p, int index, int property, double value) {
  Network& net = p.net;
  const auto& u = p.Ucf;
  Node& n = net.nodes[index];
  const bool junction = index <= net.Njuncs;
  switch (property) {
    case EN_ELEVATION: {
      const double el = value / u[kElev];
      if (!junction) {
        // A tank's levels stay where they are relative to its bottom: each is its head less the old
        // elevation, above the new one, as the reference works them out.
        const int t = tankIndex(net, index);
        Tank& tk = net.tanks[t];
        tk.L0 = tk.H0 - n.El;
        tk.Lmin = tk.Hmin - n.El;
        tk.Lmax = tk.Hmax - n.El;
        tk.H0 = el + tk.L0;
        tk.Hmin = el + tk.Lmin;
        tk.Hmax = el + tk.Lmax;
      }
      n.El = el;
      return 0;
    }
    case EN_BASEDEMAND:
      if (junction) {
        if (n.D.empty())
          n.D.push_back(Demand{});
        n.D.front().Base = value / u[kDemand];
        ++net.demandRevision;
      }
      return 0;
    case EN_PATTERN: {
      const int pat = static_cast<int>(std::lround(value));
      if (pat < 0 || pat > net.Npats())
        return kErrUndefinedPattern;
      if (junction) {
        if (n.D.empty())
          n.D.push_back(Demand{});
        n.D.front().Pat = pat;
        ++net.demandRevision;
      } else if (n.Type == EN_RESERVOIR) {
        net.tanks[tankIndex(net, index)].Pat = pat;
      } else {
        return kErrNotATank;
      }
      return 0;
    }
    case EN_EMITTER:
      if (!junction)
        return 0;
      if (value < 0.0)
        return kErrIllegalNodeValue;
      n.Ke = emitterToInternal(p, value, emitterPressureFactor(p));
      return 0;
    case EN_INITQUAL:
      if (value < 0.0)
        return kErrIllegalNodeValue;
      n.C0 = value / u[kQuality];
      return 0;
    case EN_SOURCEQUAL:
      if (value < 0.0)
        return kErrIllegalNodeValue;
      n.HasSource = true;
      n.S.C0 = value;
      return 0;
    case EN_SOURCEPAT: {
      const int pat = static_cast<int>(std::lround(value));
      if (pat < 0 || pat > net.Npats())
        return kErrUndefinedPattern;
      n.HasSource = true;
      n.S.Pat = pat;
      return 0;
    }
    case EN_SOURCETYPE: {
      const int type = static_cast<int>(value);
      if (type < EN_CONCEN || type > EN_FLOWPACED)
        return kErrInvalidParameter;
      n.HasSource = true;
      n.S.Type = type;
      return 0;
    }
    default:
      return setTankValue(p, index, property, value);
  }
}

}  // namespace

extern "C" {

int EN_addnode(EN_Project ph, const char* id, int nodeType, int* out_index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag || p->OpenQflag)
      return kErrSolverActive;
    return addNode(*p, textOf(id), nodeType, out_index);
  });
}

int EN_deletenode(EN_Project ph, int index, int actionCode) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (p->OpenHflag || p->OpenQflag)
      return kErrSolverActive;
    return deleteNode(*p, index, actionCode);
  });
}

int EN_getnodeindex(EN_Project ph, const char* id, int* out_index) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    const int index = findNode(p->net, textOf(id));
    if (out_index != nullptr)
      *out_index = index;
    return index == 0 ? kErrUndefinedNode : 0;
  });
}

int EN_getnodeid(EN_Project ph, int index, char* out_id) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_id != nullptr)
      out_id[0] = '\0';
    if (!validNode(*p, index))
      return kErrUndefinedNode;
    copyOut(out_id, p->net.nodes[index].ID, kMaxId);
    return 0;
  });
}

int EN_setnodeid(EN_Project ph, int index, const char* newid) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, index))
      return kErrUndefinedNode;
    const std::string_view id = textOf(newid);
    if (!validId(id))
      return kErrInvalidId;
    if (findNode(p->net, id) > 0)
      return kErrDuplicateId;
    renameNode(p->net, index, id);
    return 0;
  });
}

int EN_getnodetype(EN_Project ph, int index, int* out_nodeType) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, index))
      return kErrUndefinedNode;
    if (out_nodeType != nullptr)
      *out_nodeType = p->net.nodes[index].Type;
    return 0;
  });
}

int EN_getnodevalue(EN_Project ph, int index, int property, double* out_value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_value != nullptr)
      *out_value = 0.0;
    if (!validNode(*p, index))
      return kErrUndefinedNode;
    double v = 0.0;
    const int code = getNodeValue(*p, index, property, v);
    if (code == 0 && out_value != nullptr)
      *out_value = v;
    return code;
  });
}

int EN_getnodevalues(EN_Project ph, int property, double* out_values) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    for (int i = 1; i <= p->net.Nnodes(); ++i) {
      double v = 0.0;
      if (int code = getNodeValue(*p, i, property, v); code != 0)
        return code;
      if (out_values != nullptr)
        out_values[i - 1] = v;
    }
    return 0;
  });
}

int EN_setnodevalue(EN_Project ph, int index, int property, double value) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, index))
      return kErrUndefinedNode;
    if (!std::isfinite(value))
      return kErrIllegalNodeValue;
    const int code = setNodeValue(*p, index, property, value);
    if (code != 0)
      return code;
    if (property == EN_TANKLEVEL)
      moveSolverTankLevel(*p, index);
    else if (property == EN_ELEVATION)
      recompileSolverNode(*p, index, true);
    else if (property == EN_EMITTER)
      recompileSolverNode(*p, index, false);
    return 0;
  });
}

int EN_setjuncdata(EN_Project ph, int index, double elev, double dmnd, const char* dmndpat) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, index))
      return kErrUndefinedNode;
    if (index > p->net.Njuncs)
      return kErrIllegalPdaLimits;
    if (!allFinite({elev, dmnd}))
      return kErrIllegalNodeValue;
    int pat = 0;
    if (const std::string_view id = textOf(dmndpat); !id.empty()) {
      pat = findPattern(p->net, id);
      if (pat == 0)
        return kErrUndefinedPattern;
    }
    Node& n = p->net.nodes[index];
    n.El = elev / p->Ucf[kElev];
    if (n.D.empty())
      n.D.push_back(Demand{});
    n.D.front().Base = dmnd / p->Ucf[kDemand];
    n.D.front().Pat = pat;
    ++p->net.demandRevision;
    recompileSolverNode(*p, index, true);
    return 0;
  });
}

int EN_settankdata(EN_Project ph, int index, double elev, double initlvl, double minlvl, double maxlvl,
                   double diam, double minvol, const char* volcurve) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, index))
      return kErrUndefinedNode;
    Network& net = p->net;
    const int t = tankIndex(net, index);
    if (t == 0 || net.nodes[index].Type != EN_TANK)
      return kErrNotATank;
    int curve = 0;
    if (const std::string_view id = textOf(volcurve); !id.empty()) {
      curve = findCurve(net, id);
      if (curve == 0)
        return kErrUndefinedCurve;
    }
    if (initlvl < 0.0 || minlvl < 0.0 || maxlvl < 0.0 || minvol < 0.0 || diam < 0.0 ||
        !allFinite({elev, initlvl, minlvl, maxlvl, diam, minvol}))
      return kErrIllegalNodeValue;
    if (minlvl > initlvl || initlvl > maxlvl)
      return kErrInvalidTankLevels;
    if (curve > 0) {
      // Levels read back after a change of units can pass the curve's ends by a rounding error.
      const Curve& c = net.curves[curve];
      const double rounding = c.X.empty() ? 0.0 : 1e-9 * std::max(1.0, std::fabs(c.X.back()));
      if (c.X.empty() || minlvl < c.X.front() - rounding || maxlvl > c.X.back() + rounding)
        return kErrInvalidTankLevels;
    }
    const auto& u = p->Ucf;
    Node& n = net.nodes[index];
    Tank& tk = net.tanks[t];
    n.El = elev / u[kElev];
    const double d = diam / u[kElev];
    tk.A = tankArea(d);
    tk.Vcurve = curve;
    setTankLevels(*p, t, initlvl, minlvl, maxlvl);
    tk.Vmin = minvol / u[kVolume];
    tk.GivenDiam = d;
    tk.GivenVmin = tk.Vmin;
    if (curve == 0 && tk.Vmin == 0.0)
      tk.Vmin = tk.A * (tk.Hmin - n.El);
    updateTankVolumes(*p, t);
    recompileSolverNode(*p, index, true);
    return 0;
  });
}

int EN_getcoord(EN_Project ph, int index, double* out_x, double* out_y) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, index))
      return kErrUndefinedNode;
    const Node& n = p->net.nodes[index];
    if (!n.HasCoord)
      return kErrNoCoordinates;
    if (out_x != nullptr)
      *out_x = n.X;
    if (out_y != nullptr)
      *out_y = n.Y;
    return 0;
  });
}

int EN_setcoord(EN_Project ph, int index, double x, double y) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, index))
      return kErrUndefinedNode;
    if (!allFinite({x, y}))
      return kErrIllegalNumber;
    Node& n = p->net.nodes[index];
    n.X = x;
    n.Y = y;
    n.HasCoord = true;
    return 0;
  });
}

// ---------------------------------------------------------------------------
// Demands

int EN_getdemandmodel(EN_Project ph, int* out_type, double* out_pmin, double* out_preq, double* out_pexp) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    const Hydraul& h = p->hyd;
    if (out_type != nullptr)
      *out_type = h.DemandModel;
    if (out_pmin != nullptr)
      *out_pmin = h.Pmin * p->Ucf[kPressure];
    if (out_preq != nullptr)
      *out_preq = h.Preq * p->Ucf[kPressure];
    if (out_pexp != nullptr)
      *out_pexp = h.Pexp;
    return 0;
  });
}

int EN_setdemandmodel(EN_Project ph, int type, double pmin, double preq, double pexp) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (type < EN_DDA || type > EN_PDA)
      return kErrInvalidParameter;
    if (!allFinite({pmin, preq, pexp}))
      return kErrIllegalPdaLimits;
    if (type == EN_PDA) {
      if (pexp <= 0.0)
        return kErrIllegalPdaLimits;
      if (pmin < 0.0)
        return kErrIllegalPdaLimits;
      if (preq < pmin + 0.1)
        return kErrIllegalPdaLimits;
    }
    Hydraul& h = p->hyd;
    h.DemandModel = type;
    h.Pmin = pmin / p->Ucf[kPressure];
    h.Preq = preq / p->Ucf[kPressure];
    h.Pexp = pexp;
    return recompileSolverModel(*p);
  });
}

int EN_adddemand(EN_Project ph, int nodeIndex, double baseDemand, const char* demandPattern,
                 const char* demandName) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, nodeIndex))
      return kErrUndefinedNode;
    if (nodeIndex > p->net.Njuncs)
      return 0;
    if (!allFinite({baseDemand}))
      return kErrIllegalNodeValue;
    int pat = 0;
    if (const std::string_view id = textOf(demandPattern); !id.empty()) {
      pat = findPattern(p->net, id);
      if (pat == 0)
        return kErrUndefinedPattern;
    }
    Demand d;
    d.Base = baseDemand / p->Ucf[kDemand];
    d.Pat = pat;
    d.Name = std::string(textOf(demandName).substr(0, kMaxId));
    p->net.nodes[nodeIndex].D.push_back(d);
    ++p->net.demandRevision;
    return 0;
  });
}

int EN_deletedemand(EN_Project ph, int nodeIndex, int demandIndex) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, nodeIndex))
      return kErrUndefinedNode;
    auto& demands = p->net.nodes[nodeIndex].D;
    if (nodeIndex > p->net.Njuncs)
      return 0;
    if (demandIndex < 1 || demandIndex > static_cast<int>(demands.size()))
      return kErrUndefinedDemand;
    demands.erase(demands.begin() + (demandIndex - 1));
    ++p->net.demandRevision;
    return 0;
  });
}

int EN_getdemandindex(EN_Project ph, int nodeIndex, const char* demandName, int* out_demandIndex) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_demandIndex != nullptr)
      *out_demandIndex = 0;
    if (!validNode(*p, nodeIndex))
      return kErrUndefinedNode;
    const std::string_view name = textOf(demandName);
    if (name.empty())
      return kErrUndefinedDemand;
    const auto& demands = p->net.nodes[nodeIndex].D;
    for (std::size_t i = 0; i < demands.size(); ++i) {
      if (demands[i].Name == name) {
        if (out_demandIndex != nullptr)
          *out_demandIndex = static_cast<int>(i) + 1;
        return 0;
      }
    }
    return kErrUndefinedDemand;
  });
}

int EN_getnumdemands(EN_Project ph, int nodeIndex, int* out_numDemands) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (!validNode(*p, nodeIndex))
      return kErrUndefinedNode;
    if (out_numDemands != nullptr)
      *out_numDemands = static_cast<int>(p->net.nodes[nodeIndex].D.size());
    return 0;
  });
}

namespace {
Demand* demandOf(Project& p, int nodeIndex, int demandIndex, int& code) {
  code = 0;
  if (!validNode(p, nodeIndex)) {
    code = kErrUndefinedNode;
    return nullptr;
  }
  auto& demands = p.net.nodes[nodeIndex].D;
  if (demandIndex < 1 || demandIndex > static_cast<int>(demands.size())) {
    code = kErrUndefinedDemand;
    return nullptr;
  }
  return &demands[demandIndex - 1];
}
}  // namespace

int EN_getbasedemand(EN_Project ph, int nodeIndex, int demandIndex, double* out_baseDemand) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    const Demand* d = demandOf(*p, nodeIndex, demandIndex, code);
    if (d == nullptr)
      return code;
    if (out_baseDemand != nullptr)
      *out_baseDemand = d->Base * p->Ucf[kDemand];
    return 0;
  });
}

int EN_setbasedemand(EN_Project ph, int nodeIndex, int demandIndex, double baseDemand) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    Demand* d = demandOf(*p, nodeIndex, demandIndex, code);
    if (d == nullptr)
      return code;
    if (!allFinite({baseDemand}))
      return kErrIllegalNodeValue;
    d->Base = baseDemand / p->Ucf[kDemand];
    ++p->net.demandRevision;
    return 0;
  });
}

int EN_getdemandpattern(EN_Project ph, int nodeIndex, int demandIndex, int* out_patIndex) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    const Demand* d = demandOf(*p, nodeIndex, demandIndex, code);
    if (d == nullptr)
      return code;
    if (out_patIndex != nullptr)
      *out_patIndex = d->Pat;
    return 0;
  });
}

int EN_setdemandpattern(EN_Project ph, int nodeIndex, int demandIndex, int patIndex) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    Demand* d = demandOf(*p, nodeIndex, demandIndex, code);
    if (d == nullptr)
      return code;
    if (patIndex < 0 || patIndex > p->net.Npats())
      return kErrUndefinedPattern;
    d->Pat = patIndex;
    ++p->net.demandRevision;
    return 0;
  });
}

int EN_getdemandname(EN_Project ph, int nodeIndex, int demandIndex, char* out_demandName) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    if (out_demandName != nullptr)
      out_demandName[0] = '\0';
    int code = 0;
    const Demand* d = demandOf(*p, nodeIndex, demandIndex, code);
    if (d == nullptr)
      return code;
    copyOut(out_demandName, d->Name, kMaxId);
    return 0;
  });
}

int EN_setdemandname(EN_Project ph, int nodeIndex, int demandIndex, const char* demandName) {
  return guarded([&]() -> int {
    VELTO_OPEN_PROJECT(ph, p)
    int code = 0;
    Demand* d = demandOf(*p, nodeIndex, demandIndex, code);
    if (d == nullptr)
      return code;
    d->Name = std::string(textOf(demandName).substr(0, kMaxId));
    return 0;
  });
}

}  // extern "C"
