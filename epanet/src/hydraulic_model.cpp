#include "hydraulic_model.h"

#include <algorithm>
#include <cmath>

#include "constants.h"
#include "darcy_weisbach.h"
#include "error_codes.h"
#include "network.h"
#include "velto_epanet.h"

namespace velto::epanet {

namespace {

constexpr double kHpHeadFactor = 8.814;  // ft-lb/s per hp over the unit weight of water

bool usable(double v) {
  return std::isfinite(v) && std::fabs(v) < 1.0e10;
}

void takeMax(double& best, double v) {
  if (usable(v))
    best = std::max(best, std::fabs(v));
}

// The flow candidate: total junction demand, then pump and FCV flows.
double flowCandidate(const Project& p) {
  const Network& net = p.net;
  double demand = 0.0;
  for (int i = 1; i <= net.Njuncs; ++i) {
    for (const Demand& d : net.nodes[i].D)
      demand += std::fabs(d.Base * p.hyd.Dmult);
  }
  double best = (std::isfinite(demand) && demand > 0.0 && demand < 1.0e10) ? demand : 0.0;
  for (int k = 1; k <= net.Npumps(); ++k) {
    takeMax(best, net.pumps[k].Q0);
    takeMax(best, net.pumps[k].Qmax);
  }
  for (int v = 1; v <= net.Nvalves(); ++v) {
    const Link& l = net.links[net.valves[v].Link];
    if (l.Type == EN_FCV)
      takeMax(best, l.Kc);
  }
  return best;
}

double headCandidate(const Project& p, double referenceFlow) {
  const Network& net = p.net;
  double best = 0.0;
  for (int i = 1; i <= net.Nnodes(); ++i)
    takeMax(best, net.nodes[i].El);
  for (int t = 1; t <= net.Ntanks(); ++t) {
    takeMax(best, net.tanks[t].H0);
    takeMax(best, net.tanks[t].Hmin);
    takeMax(best, net.tanks[t].Hmax);
  }
  takeMax(best, p.hyd.Pmin);
  takeMax(best, p.hyd.Preq);
  for (int k = 1; k <= net.Npumps(); ++k) {
    const PumpCoefficients c = pumpCoefficients(p, k);
    takeMax(best, c.H0);
    takeMax(best, net.pumps[k].Hmax);
    if (net.pumps[k].Ptype == kConstHp && referenceFlow > 0.0)
      takeMax(best, std::fabs(c.R) / referenceFlow);
  }
  for (int v = 1; v <= net.Nvalves(); ++v) {
    const Link& l = net.links[net.valves[v].Link];
    if (l.Type == EN_PRV || l.Type == EN_PSV || l.Type == EN_PBV)
      takeMax(best, l.Kc);
  }
  for (int c = 1; c <= net.Ncontrols(); ++c) {
    if (net.controls[c].Node > 0)
      takeMax(best, net.controls[c].Grade);
  }
  return best;
}

// Resistance r * F / H where F is the flow scale raised to n, reusing the stored powers.
double scaledByExponent(const SolverModel& m, double r, double n, bool nearLinear) {
  double f = 0.0;
  if (nearLinear || n == 1.0)
    f = m.FlowScaleLinear;
  else if (n == 2.0)
    f = m.FlowScaleSquared;
  else
    f = std::pow(m.FlowScale, n);
  return r * f / m.HeadScale;
}

// Segment intercepts and slopes of a curve: head (or head loss) in user units against flow.
void fillCurve(const Project& p, const SolverModel& m, const Curve& c, SolverCurve& s) {
  const int n = static_cast<int>(c.X.size());
  const double ucfH = p.Ucf[kHead];
  const double ucfQ = p.Ucf[kFlow];
  for (int i = 0; i < n; ++i)
    s.X[i] = c.X[i] / ucfQ / m.FlowScale;
  for (int i = 0; i + 1 < n; ++i) {
    const double dx = c.X[i + 1] - c.X[i];
    const double slope = dx != 0.0 ? (c.Y[i + 1] - c.Y[i]) / dx : 0.0;
    s.Intercept[i] = (c.Y[i] - c.X[i] * slope) / ucfH / m.HeadScale;
    s.Slope[i] = slope * ucfQ / ucfH * m.FlowScale / m.HeadScale;
  }
  s.Npts = n;
}

bool stampsDiffer(const Project& p, const SolverModel& m) {
  return !(m.HeadScale == m.CurveHeadScale && m.FlowScale == m.CurveFlowScale &&
           p.Ucf[kHead] == m.CurveUcfHead && p.Ucf[kFlow] == m.CurveUcfFlow);
}

int gpvCurveIndex(double setting) {
  return static_cast<int>(std::lround(setting));
}

int compileCurves(const Project& p, SolverModel& m) {
  const Network& net = p.net;
  for (int c = 0; c <= m.SolverCurveCapacity && c < static_cast<int>(m.SolverCurves.size()); ++c)
    m.SolverCurves[c].Npts = 0;
  for (int k = 1; k <= net.Npumps(); ++k) {
    const int c = net.pumps[k].Hcurve;
    if (c > net.Ncurves())
      return kErrUndefinedCurve;
    if (c > 0 && compilehydraulicsolvercurve(p, m, c) != 0)
      return kErrInsufficientMemory;
  }
  for (int v = 1; v <= net.Nvalves(); ++v) {
    const Link& l = net.links[net.valves[v].Link];
    if (l.Type != EN_GPV)
      continue;
    const int c = gpvCurveIndex(l.Kc);
    if (c >= 1 && c <= net.Ncurves() && compilehydraulicsolvercurve(p, m, c) != 0)
      return kErrInsufficientMemory;
  }
  m.CurveHeadScale = m.HeadScale;
  m.CurveFlowScale = m.FlowScale;
  m.CurveUcfHead = p.Ucf[kHead];
  m.CurveUcfFlow = p.Ucf[kFlow];
  return 0;
}

}  // namespace

double decadescale(double x) {
  if (!std::isfinite(x) || x <= 0.0)
    return 1.0;
  const double s = std::pow(10.0, std::floor(std::log10(x)));
  return (std::isfinite(s) && s > 0.0) ? s : 1.0;
}

PumpCoefficients pumpCoefficients(const Project& p, int pump) {
  const Pump& pu = p.net.pumps[pump];
  PumpCoefficients c;
  switch (pu.Ptype) {
    case kConstHp:
      c.H0 = 0.0;
      // The stored power (hp) is scaled once more by the power unit factor, as EPANET 2.3 does:
      // in SI units a pump given P kW delivers P / 0.7457 kW of hydraulic power.
      c.R = -kHpHeadFactor * pu.Power / p.Ucf[kPower];
      c.N = -1.0;
      break;
    case kPowerFunc:
      c.H0 = -pu.H0;
      c.R = pu.R;
      c.N = pu.N;
      break;
    default:
      c.H0 = 0.0;
      c.R = 0.0;
      c.N = 1.0;
      break;
  }
  return c;
}

double linkResistance(const Project& p, int k) {
  const Link& l = p.net.links[k];
  if (l.Type > EN_PIPE) {
    if (l.Type == EN_PCV)
      return pcvLossCoeff(p, k, l.Kc);
    return kCsmall;
  }
  const double d = l.Diam;
  const double len = l.Len;
  if (d <= 0.0)
    return kCsmall;
  switch (p.hyd.Formflag) {
    case EN_HW:
      return 4.727 * len / std::pow(l.Kc, 1.852) / std::pow(d, 4.871);
    case EN_DW: {
      const double area = kPi * d * d / 4.0;
      return len / 2.0 / 32.2 / d / (area * area);
    }
    default:
      // Chezy-Manning with the coefficient and diameter exponent that EPANET 2.3 applies.
      return 4.634402 * l.Kc * l.Kc * len / std::pow(d, 5.333);
  }
}

double pcvLossCoeff(const Project& p, int k, double percentOpen) {
  const Network& net = p.net;
  const Link& l = net.links[k];
  if (percentOpen == kMissing)
    return l.Km;
  const double open = std::clamp(percentOpen, 0.0, 100.0);
  double fraction = open / 100.0;
  const int curve = net.valves[valveIndex(net, k)].Curve;
  if (curve > 0 && curve <= net.Ncurves()) {
    const Curve& c = net.curves[curve];
    const int n = static_cast<int>(c.X.size());
    if (n > 0) {
      double y = c.Y[0];
      if (open >= c.X[n - 1]) {
        y = c.Y[n - 1];
      } else {
        for (int i = 1; i < n; ++i) {
          if (open <= c.X[i]) {
            const double dx = c.X[i] - c.X[i - 1];
            y = dx > 0.0 ? c.Y[i - 1] + (open - c.X[i - 1]) * (c.Y[i] - c.Y[i - 1]) / dx : c.Y[i];
            break;
          }
        }
      }
      fraction = y / 100.0;
    }
  }
  if (fraction <= 0.0)
    return kCbig;
  return std::min(l.Km / (fraction * fraction), kCbig);
}

double hydresistancetosolver(const SolverModel& m, double r, double n) {
  return scaledByExponent(m, r, n, false);
}

int sethydraulicsolverscale(Project& p, SolverModel& m, double headScale, double flowScale) {
  const double h = (std::isfinite(headScale) && headScale > 0.0) ? headScale : 1.0;
  const double q = (std::isfinite(flowScale) && flowScale > 0.0) ? flowScale : 1.0;
  m.HeadScale = h;
  m.FlowScale = q;
  m.FlowScaleLinear = q;
  m.FlowScaleSquared = q * q;
  m.FlowScaleHexp = std::pow(q, std::isfinite(p.hyd.Hexp) ? p.hyd.Hexp : 0.0);
  if (!m.SolverElevation.empty())
    return compilehydraulicsolvermodel(p, m);
  return 0;
}

int inithydraulicscaling(Project& p, SolverModel& m) {
  const double flow = flowCandidate(p);
  const double q = decadescale(flow);
  const double reference = flow > 0.0 ? flow : q;
  const double h = decadescale(headCandidate(p, reference));
  return sethydraulicsolverscale(p, m, h, q);
}

int allochydraulicsolvermodel(const Project& p, SolverModel& m) {
  const auto nodes = static_cast<std::size_t>(p.net.Nnodes() + 1);
  const auto links = static_cast<std::size_t>(p.net.Nlinks() + 1);
  for (auto* a : {&m.SolverElevation, &m.Elevation, &m.SolverEmitterCoeff, &m.SolverDemandBase})
    a->assign(nodes, 0.0);
  for (auto* a :
       {&m.SolverPipeResistance, &m.SolverMinorLoss, &m.SolverViscosityDiameter, &m.SolverSetting,
        &m.SolverValveCoeff, &m.SolverPumpShutoffHead, &m.SolverPumpResistance, &m.SolverPumpMaxHead})
    a->assign(links, 0.0);
  ++m.LinkRevision;
  m.SolverControlGrade.assign(static_cast<std::size_t>(p.net.Ncontrols() + 1), 0.0);
  m.SolverControlCapacity = p.net.Ncontrols();
  m.SolverCurves.assign(static_cast<std::size_t>(p.net.Ncurves() + 1), SolverCurve{});
  m.PumpOfLink.assign(links, 0);
  for (int pump = 1; pump <= p.net.Npumps(); ++pump)
    m.PumpOfLink[static_cast<std::size_t>(p.net.pumps[pump].Link)] = pump;
  m.ResistanceInputs.assign(links, {-1.0, -1.0, -1.0, -1.0});
  m.LinkType.assign(links, 0);
  m.LinkN1.assign(links, 0);
  m.LinkN2.assign(links, 0);
  m.DwReynoldsPerFlow.assign(links, 0.0);
  m.DwRoughnessTerm.assign(links, 0.0);
  m.DwTransition.assign(links, {});
  m.DwTransitionPerFlow.assign(links, 0.0);
  for (int k = 1; k <= p.net.Nlinks(); ++k) {
    const Link& l = p.net.links[k];
    m.LinkType[static_cast<std::size_t>(k)] = l.Type;
    m.LinkN1[static_cast<std::size_t>(k)] = l.N1;
    m.LinkN2[static_cast<std::size_t>(k)] = l.N2;
  }
  m.StatusLinks.clear();
  m.FixedGradeLinks.clear();
  for (int k = 1; k <= p.net.Nlinks(); ++k) {
    const Link& l = p.net.links[k];
    const bool fixedEnd = l.N1 > p.net.Njuncs || l.N2 > p.net.Njuncs;
    if (l.Type != EN_PIPE || fixedEnd)
      m.StatusLinks.push_back(k);
    if (fixedEnd)
      m.FixedGradeLinks.push_back(k);
  }
  m.SolverCurveCapacity = p.net.Ncurves();
  m.CurveHeadScale = m.CurveFlowScale = m.CurveUcfHead = m.CurveUcfFlow = 0.0;
  return 0;
}

void freehydraulicsolvermodel(SolverModel& m) {
  const double h = m.HeadScale, q = m.FlowScale, ql = m.FlowScaleLinear, q2 = m.FlowScaleSquared,
               qh = m.FlowScaleHexp;
  m = SolverModel{};
  m.HeadScale = h;
  m.FlowScale = q;
  m.FlowScaleLinear = ql;
  m.FlowScaleSquared = q2;
  m.FlowScaleHexp = qh;
}

void compilehydraulicsolverglobals(const Project& p, SolverModel& m) {
  const Hydraul& h = p.hyd;
  const double H = m.HeadScale, Q = m.FlowScale;
  m.SolverHtol = h.Htol / H;
  m.SolverQtol = h.Qtol / Q;
  m.SolverRQtol = h.RQtol * Q / H;
  m.SolverPmin = h.Pmin / H;
  m.SolverPreq = h.Preq / H;
  m.SolverPdiff = std::max(h.Preq - h.Pmin, 0.1) / H;
  m.SolverFlowChangeLimit = h.FlowChangeLimit / Q;
  m.SolverHeadErrorLimit = h.HeadErrorLimit / H;
  m.SolverHacc = h.Hacc / Q;
  m.SolverTinyFlow = 1.0e-6 / Q;
  m.SolverPdaQtol = 1.0e-4 / Q;
  m.SolverBigHead = 1.0e10 / H;
  m.SolverTinyResistance = 1.0e-6 * Q / H;
  m.SolverCsmall = kCsmall * Q / H;
  m.SolverCbig = kCbig * Q / H;
  m.SolverCbigConductance = kCbig * H / Q;
  m.SolverCsmallConductance = (1.0 / kCbig) * H / Q;
  m.SolverBarrierSlope = 1.0e9 * Q / H;
  m.SolverBarrierOffset = 0.001 / H;
}

void compilehydraulicsolvernode(const Project& p, SolverModel& m, int i) {
  if (m.SolverElevation.empty() || i < 1 || i > p.net.Nnodes())
    return;
  const Node& n = p.net.nodes[i];
  m.SolverElevation[i] = n.El / m.HeadScale;
  m.Elevation[i] = n.El;
  const double ke = i <= p.net.Njuncs ? std::max(n.Ke, kCsmall) : kCsmall;
  m.SolverEmitterCoeff[i] = scaledByExponent(m, ke, p.hyd.Qexp, false);
  m.SolverDemandBase[i] = (n.El + p.hyd.Pmin) / m.HeadScale;
  // The trials visit only junctions with an emitter, in index order.
  auto& list = m.EmitterJunctions;
  const auto at = std::lower_bound(list.begin(), list.end(), i);
  const bool listed = at != list.end() && *at == i;
  const bool emitter = i <= p.net.Njuncs && n.Ke != 0.0;
  if (emitter && !listed)
    list.insert(at, i);
  else if (!emitter && listed)
    list.erase(at);
}

void compilehydraulicsolverlink(Project& p, SolverModel& m, int k) {
  if (m.SolverMinorLoss.empty() || k < 1 || k > p.net.Nlinks())
    return;
  ++m.LinkRevision;
  Link& l = p.net.links[k];
  if (l.Type <= EN_PIPE) {
    const std::array<double, 4> inputs{l.Len, l.Diam, l.Kc, static_cast<double>(p.hyd.Formflag)};
    if (inputs != m.ResistanceInputs[static_cast<std::size_t>(k)]) {
      l.R = linkResistance(p, k);
      m.ResistanceInputs[static_cast<std::size_t>(k)] = inputs;
    }
  } else {
    l.R = linkResistance(p, k);
  }
  m.SolverMinorLoss[k] = l.Km * m.FlowScaleSquared / m.HeadScale;
  m.SolverViscosityDiameter[k] = p.hyd.Viscos * l.Diam / m.FlowScale;
  m.SolverPipeResistance[k] = 0.0;
  const auto at = static_cast<std::size_t>(k);
  m.DwReynoldsPerFlow[at] = m.DwRoughnessTerm[at] = m.DwTransitionPerFlow[at] = 0.0;
  m.DwTransition[at] = {};
  if (l.Type <= EN_PIPE) {
    if (p.hyd.Formflag == EN_DW) {
      m.SolverPipeResistance[k] = l.R * m.FlowScaleSquared / m.HeadScale;
      const double relativeRoughness = l.Diam > 0.0 ? l.Kc / l.Diam : 0.0;
      m.DwReynoldsPerFlow[at] = 1.0 / m.SolverViscosityDiameter[k];
      m.DwRoughnessTerm[at] = relativeRoughness / 3.7;
      m.DwTransition[at] = darcyWeisbachTransition(relativeRoughness);
      m.DwTransitionPerFlow[at] = m.DwReynoldsPerFlow[at] / darcy_weisbach::kLaminarLimit;
    } else if (p.hyd.Hexp == 2.0) {
      m.SolverPipeResistance[k] = l.R * m.FlowScaleSquared / m.HeadScale;
    } else {
      m.SolverPipeResistance[k] = l.R * m.FlowScaleHexp / m.HeadScale;
    }
    return;
  }
  if (l.Type == EN_PUMP) {
    const int pump = m.PumpOfLink[static_cast<std::size_t>(k)];
    m.SolverPumpShutoffHead[k] = 0.0;
    m.SolverPumpResistance[k] = 0.0;
    const int type = p.net.pumps[pump].Ptype;
    if (type != kCustom && type != kNoCurve) {
      const PumpCoefficients c = pumpCoefficients(p, pump);
      m.SolverPumpShutoffHead[k] = c.H0 / m.HeadScale;
      m.SolverPumpResistance[k] = scaledByExponent(m, c.R, c.N, std::fabs(c.N - 1.0) < 1.0e-6);
    }
  }
}

void compilehydraulicsolversetting(Project& p, SolverModel& m, int k, double setting) {
  if (m.SolverSetting.empty() || k < 1 || k > p.net.Nlinks())
    return;
  const Network& net = p.net;
  const Link& l = net.links[k];
  m.SolverSetting[k] = setting;
  m.SolverValveCoeff[k] = m.SolverMinorLoss.empty() ? 0.0 : m.SolverMinorLoss[k];
  if (setting == kMissing)
    return;
  switch (l.Type) {
    case EN_PUMP: {
      const Pump& pu =
          net.pumps[m.PumpOfLink.empty() ? pumpIndex(net, k) : m.PumpOfLink[static_cast<std::size_t>(k)]];
      m.SolverPumpMaxHead[k] =
          pu.Ptype == kConstHp ? 1.0e10 / m.HeadScale : setting * setting * pu.Hmax / m.HeadScale;
      break;
    }
    case EN_PRV:
      m.SolverSetting[k] = (setting + net.nodes[l.N2].El) / m.HeadScale;
      break;
    case EN_PSV:
      m.SolverSetting[k] = (setting + net.nodes[l.N1].El) / m.HeadScale;
      break;
    case EN_PBV:
      m.SolverSetting[k] = setting / m.HeadScale;
      break;
    case EN_FCV:
      m.SolverSetting[k] = setting / m.FlowScale;
      break;
    case EN_TCV: {
      const double d2 = l.Diam * l.Diam;
      m.SolverValveCoeff[k] =
          d2 > 0.0 ? 0.02517 * setting / (d2 * d2) * m.FlowScaleSquared / m.HeadScale : 0.0;
      break;
    }
    case EN_GPV: {
      if (setting > 0.0 && setting <= net.Ncurves()) {
        const int c = static_cast<int>(setting + 0.5);
        if (c >= 1 && c <= net.Ncurves() &&
            (c > m.SolverCurveCapacity || m.SolverCurves[static_cast<std::size_t>(c)].Npts == 0))
          compilehydraulicsolvercurve(p, m, c);
      }
      break;
    }
    case EN_PCV:
      m.SolverValveCoeff[k] = pcvLossCoeff(p, k, setting) * m.FlowScaleSquared / m.HeadScale;
      break;
    default:
      break;
  }
}

int compilehydraulicsolvercontrol(const Project& p, SolverModel& m, int c) {
  if (c < 1 || c > p.net.Ncontrols())
    return kErrInvalidParameter;
  if (m.SolverControlGrade.empty() && m.SolverControlCapacity == 0)
    return 0;
  if (c > m.SolverControlCapacity) {
    m.SolverControlGrade.resize(static_cast<std::size_t>(c + 1), 0.0);
    m.SolverControlCapacity = c;
  }
  m.SolverControlGrade[static_cast<std::size_t>(c)] = p.net.controls[c].Grade / m.HeadScale;
  return 0;
}

int compilehydraulicsolvercurve(const Project& p, SolverModel& m, int c) {
  if (c <= 0 || c > p.net.Ncurves())
    return kErrUndefinedCurve;
  if (m.SolverCurves.empty() && m.SolverCurveCapacity == 0)
    return 0;
  if (c >= static_cast<int>(m.SolverCurves.size())) {
    m.SolverCurves.resize(static_cast<std::size_t>(c + 1));
    m.SolverCurveCapacity = c;
  }
  const Curve& curve = p.net.curves[c];
  SolverCurve& s = m.SolverCurves[static_cast<std::size_t>(c)];
  const int n = static_cast<int>(curve.X.size());
  if (n > s.Capacity) {
    s.X.assign(static_cast<std::size_t>(n), 0.0);
    s.Intercept.assign(static_cast<std::size_t>(n > 1 ? n - 1 : 0), 0.0);
    s.Slope.assign(static_cast<std::size_t>(n > 1 ? n - 1 : 0), 0.0);
    s.Capacity = n;
  }
  fillCurve(p, m, curve, s);
  return 0;
}

int compilehydraulicsolvermodel(Project& p, SolverModel& m) {
  if (m.SolverElevation.empty() || m.SolverSetting.empty())
    return 0;
  compilehydraulicsolverglobals(p, m);
  m.EmitterJunctions.clear();
  for (int i = 1; i <= p.net.Nnodes(); ++i)
    compilehydraulicsolvernode(p, m, i);
  for (int c = 1; c <= p.net.Ncontrols(); ++c) {
    if (int code = compilehydraulicsolvercontrol(p, m, c); code != 0)
      return code;
  }
  if (stampsDiffer(p, m)) {
    if (int code = compileCurves(p, m); code != 0)
      return code;
  }
  for (int k = 1; k <= p.net.Nlinks(); ++k)
    compilehydraulicsolverlink(p, m, k);
  return 0;
}

}  // namespace velto::epanet
