#include "hydraulic_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "darcy_weisbach.h"
#include "error_codes.h"
#include "hydraulic_model.h"
#include "hydraulic_power.h"
#include "network.h"
#include "report.h"
#include "velto_epanet.h"

namespace velto::epanet {

namespace {

double signOf(double q) {
  return q < 0.0 ? -1.0 : 1.0;
}

// x^(n - 1), the power in the gradient of a head loss that goes as x^n. At n = 2 (Chezy-Manning,
// single-point pump curves, the usual emitter and pressure exponents) it is x, as pow gives it
// exactly, without the call.
double gradientPower(double x, double n) {
  return n == 2.0 ? x : std::pow(x, n - 1.0);
}

void setCoeff(HydraulicEngine& e, int k, double hloss, double hgrad) {
  e.P[k] = 1.0 / hgrad;
  e.Y[k] = hloss / hgrad;
}

void closedCoeff(HydraulicEngine& e, int k) {
  e.P[k] = 1.0 / e.model.SolverCbig;
  e.Y[k] = e.SolverLinkFlow[k];
}

void valvecoeffwithloss(HydraulicEngine& e, int k, double km) {
  const double q = e.SolverLinkFlow[k];
  if (e.LinkStatus[k] <= kClosed) {
    closedCoeff(e, k);
    return;
  }
  if (km > 0.0) {
    double hgrad = 2.0 * km * std::fabs(q);
    if (hgrad < e.model.SolverRQtol) {
      hgrad = e.model.SolverRQtol / 2.0;
      e.Y[k] = q;
    } else {
      e.Y[k] = q / 2.0;
    }
    e.P[k] = 1.0 / hgrad;
    return;
  }
  e.P[k] = 1.0 / e.model.SolverCsmall;
  e.Y[k] = q;
}

// Darcy-Weisbach pipe k's columns, from k on (the batch of all the links, or pipe k alone).
DarcyWeisbachPipes darcyWeisbachColumns(const HydraulicEngine& e, int k, std::size_t count) {
  const SolverModel& m = e.model;
  const auto at = static_cast<std::size_t>(k);
  return {{e.SolverLinkFlow.data() + at, count},    {m.SolverPipeResistance.data() + at, count},
          {m.SolverMinorLoss.data() + at, count},   {m.SolverViscosityDiameter.data() + at, count},
          {m.DwReynoldsPerFlow.data() + at, count}, {m.DwRoughnessTerm.data() + at, count},
          {m.DwTransition.data() + at, count},      {m.DwTransitionPerFlow.data() + at, count}};
}

// Hazen-Williams or Chezy-Manning pipe k given power = |q|^(hexp - 1).
void powerPipeCoeff(HydraulicEngine& e, int k, double hexp, double power) {
  const SolverModel& m = e.model;
  powerLawPipe(e.SolverLinkFlow[k], m.SolverPipeResistance[k], m.SolverMinorLoss[k], hexp, m.SolverRQtol,
               m.SolverRQtol / hexp, power, e.P[k], e.Y[k]);
}

void pipeCoeff(const Project& p, HydraulicEngine& e, int k) {
  if (e.LinkStatus[k] <= kClosed) {
    closedCoeff(e, k);
    return;
  }
  if (p.hyd.Formflag == EN_DW) {
    darcyWeisbachPipe(darcyWeisbachColumns(e, k, 1), 0, e.P[k], e.Y[k]);
    return;
  }
  const double hexp = p.hyd.Hexp;
  const double aq = std::fabs(e.SolverLinkFlow[k]);
  powerPipeCoeff(e, k, hexp, gradientPower(aq, hexp));
}

// The segment of a compiled curve that holds x: by the first point not below x.
int curveSegment(const SolverCurve& c, double x) {
  if (c.Npts < 2)
    return -1;
  for (int i = 0; i < c.Npts; ++i) {
    if (c.X[static_cast<std::size_t>(i)] >= x)
      return i == 0 ? 0 : i - 1;
  }
  return c.Npts - 2;
}

void pumpCoeff(const Project& p, HydraulicEngine& e, int k) {
  const SolverModel& m = e.model;
  const double q = e.SolverLinkFlow[k];
  const double speed = e.LinkSetting[k];
  if (e.LinkStatus[k] <= kClosed || speed == 0.0) {
    closedCoeff(e, k);
    return;
  }
  const int pump = m.PumpOfLink[static_cast<std::size_t>(k)];
  const Pump& pu = p.net.pumps[pump];
  const double aq = std::fabs(q);
  if (pu.Ptype == kNoCurve) {
    e.P[k] = 1.0 / m.SolverCsmall;
    e.Y[k] = q;
    return;
  }
  if (pu.Ptype == kCustom) {
    double h0 = 0.0, r = 0.0;
    if (pu.Hcurve > 0 && pu.Hcurve < static_cast<int>(m.SolverCurves.size())) {
      const SolverCurve& c = m.SolverCurves[static_cast<std::size_t>(pu.Hcurve)];
      const int seg = curveSegment(c, aq / speed);
      if (seg >= 0) {
        h0 = -c.Intercept[static_cast<std::size_t>(seg)];
        r = -c.Slope[static_cast<std::size_t>(seg)];
      }
    }
    const double hgrad = r * speed;
    if (hgrad <= 0.0) {
      e.P[k] = 1.0 / m.SolverCsmall;
      e.Y[k] = q;
      return;
    }
    setCoeff(e, k, speed * speed * h0 + q * hgrad, hgrad);
    return;
  }
  const double n = pu.Ptype == kConstHp ? -1.0 : pu.N;
  const double h0 = speed * speed * m.SolverPumpShutoffHead[k];
  // At full speed (nearly every pump in every trial) the power is exactly 1, as pow gives it.
  const double speedFactor = std::fabs(n - 1.0) < 1.0e-6 ? speed
                             : speed == 1.0              ? 1.0
                                                         : std::pow(speed, 2.0 - n);
  const double r = m.SolverPumpResistance[k] * speedFactor;
  if (pu.Ptype == kConstHp) {
    const double hgrad = -r / (q * q);
    if (!(hgrad <= m.SolverCbig)) {
      e.P[k] = 1.0 / m.SolverCbig;
      e.Y[k] = q;
    } else if (hgrad < m.SolverCsmall) {
      e.P[k] = 1.0 / m.SolverCsmall;
      e.Y[k] = q;
    } else {
      setCoeff(e, k, r / q, hgrad);
    }
    return;
  }
  if (std::fabs(n - 1.0) < 1.0e-6) {
    setCoeff(e, k, h0 + q * r, r);
    return;
  }
  double hgrad = n * r * gradientPower(aq, n);
  if (hgrad < m.SolverRQtol) {
    hgrad = m.SolverRQtol;
    setCoeff(e, k, h0 + q * hgrad, hgrad);
  } else {
    setCoeff(e, k, h0 + q * hgrad / n, hgrad);
  }
}

void gpvCoeff(const Project& p, HydraulicEngine& e, int k) {
  const SolverModel& m = e.model;
  if (e.LinkStatus[k] <= kClosed) {
    valvecoeffwithloss(e, k, m.SolverMinorLoss[k]);
    return;
  }
  const double q = e.SolverLinkFlow[k];
  const double qa = std::max(std::fabs(q), m.SolverTinyFlow);
  const int c = static_cast<int>(std::lround(m.SolverSetting[k]));
  double intercept = 0.0, slope = 0.0;
  if (c >= 1 && c <= p.net.Ncurves() && c < static_cast<int>(m.SolverCurves.size())) {
    const SolverCurve& curve = m.SolverCurves[static_cast<std::size_t>(c)];
    const int seg = curveSegment(curve, qa);
    if (seg >= 0) {
      intercept = curve.Intercept[static_cast<std::size_t>(seg)];
      slope = curve.Slope[static_cast<std::size_t>(seg)];
    }
  }
  const double r = std::max(slope, m.SolverTinyResistance);
  e.P[k] = 1.0 / r;
  e.Y[k] = (qa + intercept / r) * signOf(q);
}

void valveCoeff(const Project& p, HydraulicEngine& e, int k) {
  const SolverModel& m = e.model;
  const double setting = m.SolverSetting[k];
  switch (m.LinkType[static_cast<std::size_t>(k)]) {
    case EN_PBV: {
      const double q = e.SolverLinkFlow[k];
      if (setting == kMissing || setting == 0.0 || setting < m.SolverMinorLoss[k] * q * q) {
        valvecoeffwithloss(e, k, m.SolverMinorLoss[k]);
      } else {
        e.P[k] = m.SolverCbigConductance;
        e.Y[k] = setting * m.SolverCbigConductance;
      }
      return;
    }
    case EN_TCV:
    case EN_PCV:
      valvecoeffwithloss(e, k, setting == kMissing ? m.SolverMinorLoss[k] : m.SolverValveCoeff[k]);
      return;
    case EN_GPV:
      gpvCoeff(p, e, k);
      return;
    default:  // PRV, PSV, FCV
      if (setting != kMissing)
        e.P[k] = 0.0;
      else
        valvecoeffwithloss(e, k, m.SolverMinorLoss[k]);
      return;
  }
}

void linkcoeffs(const Project& p, HydraulicEngine& e) {
  // Plain pointers: the compiler cannot tell that the stores below leave the vectors' own fields
  // alone, and would reload them for every link.
  const int links = p.net.Nlinks(), junctions = p.net.Njuncs;
  const double* pk = e.P.data();
  const double* yk = e.Y.data();
  const double* flow = e.SolverLinkFlow.data();
  const double* head = e.SolverNodeHead.data();
  const HydraulicEngine::LinkPlace* place = e.linkPlace.data();
  double* xflow = e.Xflow.data();
  double* aii = e.Aii.data();
  double* aij = e.Aij.data();
  double* f = e.F.data();
  // A link between two junctions has its pair's slot: it adds to both ends' diagonals and
  // right-hand sides and to the slot, with nothing to test.
  const auto paired = [&](int k) {
    const double pkk = pk[k];
    if (pkk == 0.0)
      return;
    const auto [n1, n2, slot] = place[k];
    const double q = flow[k];
    xflow[n1] -= q;
    xflow[n2] += q;
    aij[slot] -= pkk;
    aii[n1] += pkk;
    f[n1] += yk[k];
    aii[n2] += pkk;
    f[n2] -= yk[k];
  };
  // The others: an end at a tank or reservoir (whose head moves to the right-hand side), or both
  // ends at one junction.
  const auto unpaired = [&](int k) {
    const double pkk = pk[k];
    if (pkk == 0.0)
      return;
    const auto [n1, n2, slot] = place[k];
    const double q = flow[k];
    xflow[n1] -= q;
    xflow[n2] += q;
    if (slot >= 0)
      aij[slot] -= pkk;
    if (n1 <= junctions) {
      aii[n1] += pkk;
      f[n1] += yk[k];
    } else {
      f[n2] += pkk * head[n1];
    }
    if (n2 <= junctions) {
      aii[n2] += pkk;
      f[n2] -= yk[k];
    } else {
      f[n1] += pkk * head[n2];
    }
  };
  // In link order, as every node's sums have always been added up.
  int k = 1;
  for (const int other : e.unpairedLinks) {
    for (; k < other; ++k)
      paired(k);
    unpaired(k++);
  }
  for (; k <= links; ++k)
    paired(k);
}

void emittercoeffs(const Project& p, HydraulicEngine& e) {
  for (const int i : e.model.EmitterJunctions) {
    double hloss = 0.0, hgrad = 0.0;
    emitterheadloss(p, e, i, hloss, hgrad);
    e.Aii[i] += 1.0 / hgrad;
    e.F[i] += (hloss + e.model.SolverElevation[i]) / hgrad;
    e.Xflow[i] -= e.SolverEmitterFlow[i];
  }
}

void demandcoeffs(const Project& p, HydraulicEngine& e) {
  if (p.hyd.DemandModel != EN_PDA)
    return;
  for (int i = 1; i <= p.net.Njuncs; ++i) {
    if (!(e.SolverFullDemand[i] > 0.0))
      continue;
    double hloss = 0.0, hgrad = 0.0;
    demandheadloss(e, i, e.model.SolverPdiff, 1.0 / p.hyd.Pexp, hloss, hgrad);
    if (hgrad > 0.0) {
      e.Aii[i] += 1.0 / hgrad;
      e.F[i] += (e.model.SolverDemandBase[i] + hloss) / hgrad;
    }
  }
}

void nodecoeffs(const Project& p, HydraulicEngine& e) {
  for (int i = 1; i <= p.net.Njuncs; ++i) {
    e.Xflow[i] -= e.SolverDemandFlow[i];
    e.F[i] += e.Xflow[i];
  }
}

void addOffDiagonal(HydraulicEngine& e, int k, double v) {
  if (e.linkSlot[k] >= 0)
    e.Aij[static_cast<std::size_t>(e.linkSlot[k])] += v;
}

void valvecoeffs(const Project& p, HydraulicEngine& e) {
  const Network& net = p.net;
  const SolverModel& m = e.model;
  for (int v = 1; v <= net.Nvalves(); ++v) {
    const int k = net.valves[v].Link;
    const Link& l = net.links[k];
    if (l.Type != EN_PRV && l.Type != EN_PSV && l.Type != EN_FCV)
      continue;
    const double setting = m.SolverSetting[k];
    if (setting == kMissing)
      continue;
    const int i = l.N1, j = l.N2;
    const double q = e.SolverLinkFlow[k];
    const bool active = e.LinkStatus[k] == kActive;
    if (active && l.Type == EN_PRV) {
      e.P[k] = 0.0;
      e.Y[k] = q + e.Xflow[j];
      e.F[j] += setting * m.SolverCbigConductance;
      e.Aii[j] += m.SolverCbigConductance;
      if (e.Xflow[j] < 0.0)
        e.F[i] += e.Xflow[j];
    } else if (active && l.Type == EN_PSV) {
      e.P[k] = 0.0;
      e.Y[k] = q - e.Xflow[i];
      e.F[i] += setting * m.SolverCbigConductance;
      e.Aii[i] += m.SolverCbigConductance;
      if (e.Xflow[i] > 0.0)
        e.F[j] += e.Xflow[i];
      // Keeps the downstream node coupled to the valve.
      addOffDiagonal(e, k, -m.SolverCsmallConductance);
      e.Aii[j] += m.SolverCsmallConductance;
    } else if (active) {
      e.Xflow[i] -= setting;
      e.Xflow[j] += setting;
      e.Y[k] = q - setting;
      e.F[i] -= setting;
      e.F[j] += setting;
      e.P[k] = m.SolverCsmallConductance;
      addOffDiagonal(e, k, -e.P[k]);
      e.Aii[i] += e.P[k];
      e.Aii[j] += e.P[k];
    } else {
      valvecoeffwithloss(e, k, m.SolverMinorLoss[k]);
      addOffDiagonal(e, k, -e.P[k]);
      e.Aii[i] += e.P[k];
      e.Aii[j] += e.P[k];
      e.F[i] += e.Y[k] - q;
      e.F[j] -= e.Y[k] - q;
    }
  }
}

void leakageHeadLoss(const SolverModel& m, double c, double q, double n, double& hloss, double& hgrad) {
  hgrad = n * c * gradientPower(std::fabs(q), n);
  hloss = hgrad * q / n;
  addlowerbarrier(m, q, hloss, hgrad);
}

}  // namespace

std::string clockTime(long seconds) {
  const long h = seconds / 3600;
  const long m = (seconds % 3600) / 60;
  const long s = seconds % 60;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", h, m, s);
  return buf;
}

void writeStatusLine(Project& p, const HydraulicEngine& e, const std::string& text) {
  (void)e;
  writeLine(p, text);
}

namespace {

bool sameEnds(const std::vector<sparse::LinkEnds>& a, const std::vector<sparse::LinkEnds>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const sparse::LinkEnds& x, const sparse::LinkEnds& y) {
                      return x.first == y.first && x.second == y.second;
                    });
}

}  // namespace

int analyseTopology(Project& p, HydraulicEngine& e) {
  const Network& net = p.net;
  std::vector<sparse::LinkEnds> ends;
  ends.reserve(static_cast<std::size_t>(net.Nlinks()));
  e.linkSlot.assign(static_cast<std::size_t>(net.Nlinks() + 1), -1);
  e.linkPlace.assign(static_cast<std::size_t>(net.Nlinks() + 1), HydraulicEngine::LinkPlace{0, 0, -1});
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    if (l.N1 <= net.Njuncs && l.N2 <= net.Njuncs && l.N1 != l.N2) {
      e.linkSlot[k] = static_cast<int>(ends.size());
      ends.push_back({l.N1 - 1, l.N2 - 1});
    }
    e.linkPlace[static_cast<std::size_t>(k)] = {l.N1, l.N2, e.linkSlot[k]};
  }
  e.unpairedLinks.clear();
  for (int k = 1; k <= net.Nlinks(); ++k) {
    if (e.linkSlot[k] < 0)
      e.unpairedLinks.push_back(k);
  }
  // Ordering and symbolic factorisation depend on the topology alone: an unchanged network
  // (another run of the same project) takes the layout of the last one.
  const MatrixLayout* last = p.matrixLayout.get();
  e.Aij.assign(ends.size(), 0.0);
  if (last != nullptr && last->junctions == net.Njuncs && sameEnds(last->ends, ends)) {
    e.matrix = last->solver;
  } else {
    if (e.matrix.analyse(net.Njuncs, ends) != sparse::AnalysisStatus::Analysed)
      return kErrInsufficientMemory;
    // Kept for the next run once this one is done with its solver (keepMatrixLayout): a copy
    // taken here would double the memory of the solver's arrays while the run uses them.
    e.newLayout = true;
    e.layoutJunctions = net.Njuncs;
    e.layoutEnds = std::move(ends);
  }
  return 0;
}

void keepMatrixLayout(Project& p) {
  HydraulicEngine* e = p.hydEngine.get();
  if (e == nullptr || !e->newLayout)
    return;
  // Each factorisation overwrites every value of the last before reading it, so that a solver a
  // run has used solves as one freshly analysed.
  e->newLayout = false;
  p.matrixLayout = std::make_shared<const MatrixLayout>(
      MatrixLayout{e->layoutJunctions, std::move(e->layoutEnds), std::move(e->matrix)});
}

// The state's scaling is a division or product per value, which vectorises: on x86-64 copies for
// processors with 512-bit or 256-bit vectors are picked at load time. Each value takes the same
// single operation in every copy.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
void loadhydraulicsolverstate(const Project& p, HydraulicEngine& e) {
  const double H = e.model.HeadScale, Q = e.model.FlowScale;
  // One array to one array per loop: four at once were left scalar (too many overlaps to rule out).
  // A scale of one (unless a caller set another) divides nothing: a copy gives the same values
  // without the divisions, which bound this loop.
  const auto scaled = [](const std::vector<double>& from, std::vector<double>& to, int count, double by) {
    const double* in = from.data();
    double* out = to.data();
    if (by == 1.0) {
      std::copy(in + 1, in + 1 + std::max(count, 0), out + 1);
      return;
    }
    for (int i = 1; i <= count; ++i)
      out[i] = in[i] / by;
  };
  scaled(e.NodeHead, e.SolverNodeHead, p.net.Nnodes(), H);
  // Only pressure-driven demands read the full demands during a solve.
  if (p.hyd.DemandModel == EN_PDA)
    scaled(e.FullDemand, e.SolverFullDemand, p.net.Njuncs, Q);
  scaled(e.DemandFlow, e.SolverDemandFlow, p.net.Njuncs, Q);
  e.emitterFlowsCopied = e.emitterFlowsCopied || !e.model.EmitterJunctions.empty();
  e.leakageFlowsCopied = e.leakageFlowsCopied || e.hasLeakage;
  if (e.emitterFlowsCopied)
    scaled(e.EmitterFlow, e.SolverEmitterFlow, p.net.Njuncs, Q);
  if (e.leakageFlowsCopied)
    scaled(e.LeakageFlow, e.SolverLeakageFlow, p.net.Njuncs, Q);
  scaled(e.LinkFlow, e.SolverLinkFlow, p.net.Nlinks(), Q);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
void savehydraulicsolverstate(const Project& p, HydraulicEngine& e) {
  const double H = e.model.HeadScale, Q = e.model.FlowScale;
  const auto scaled = [](const std::vector<double>& from, std::vector<double>& to, int count, double by) {
    const double* in = from.data();
    double* out = to.data();
    if (by == 1.0) {
      std::copy(in + 1, in + 1 + std::max(count, 0), out + 1);
      return;
    }
    for (int i = 1; i <= count; ++i)
      out[i] = in[i] * by;
  };
  // Only the junctions' heads are solved for: a tank's or reservoir's keeps its own bits, which a
  // trip through the head scale would round.
  scaled(e.SolverNodeHead, e.NodeHead, p.net.Njuncs, H);
  scaled(e.SolverNodeDemand, e.NodeDemand, p.net.Nnodes(), Q);
  scaled(e.SolverDemandFlow, e.DemandFlow, p.net.Njuncs, Q);
  if (e.emitterFlowsCopied)
    scaled(e.SolverEmitterFlow, e.EmitterFlow, p.net.Njuncs, Q);
  if (e.leakageFlowsCopied)
    scaled(e.SolverLeakageFlow, e.LeakageFlow, p.net.Njuncs, Q);
  scaled(e.SolverLinkFlow, e.LinkFlow, p.net.Nlinks(), Q);
}

void compileAllSettings(Project& p, HydraulicEngine& e) {
  for (int k = 1; k <= p.net.Nlinks(); ++k) {
    if (p.net.links[k].Type > EN_PIPE)
      compilehydraulicsolversetting(p, e.model, k, e.LinkSetting[k]);
  }
}

void addlowerbarrier(const SolverModel& m, double dq, double& hloss, double& hgrad) {
  const double a = dq * m.SolverBarrierSlope;
  const double b = std::sqrt(a * a + m.SolverBarrierOffset * m.SolverBarrierOffset);
  hloss += (a - b) / 2.0;
  hgrad += m.SolverBarrierSlope / 2.0 * (1.0 - a / b);
}

void addupperbarrier(const SolverModel& m, double dq, double& hloss, double& hgrad) {
  const double a = dq * m.SolverBarrierSlope;
  const double b = std::sqrt(a * a + m.SolverBarrierOffset * m.SolverBarrierOffset);
  hloss += (a + b) / 2.0;
  hgrad += m.SolverBarrierSlope / 2.0 * (1.0 + a / b);
}

void emitterheadloss(const Project& p, const HydraulicEngine& e, int i, double& hloss, double& hgrad) {
  const SolverModel& m = e.model;
  const double qexp = p.hyd.Qexp;
  const double q = e.SolverEmitterFlow[i];
  hgrad = qexp * m.SolverEmitterCoeff[i] * gradientPower(std::fabs(q), qexp);
  if (hgrad < m.SolverRQtol) {
    hgrad = m.SolverRQtol / qexp;
    hloss = hgrad * q;
  } else {
    hloss = hgrad * q / qexp;
  }
  if (!p.hyd.EmitBackFlag)
    addlowerbarrier(m, q, hloss, hgrad);
}

void demandheadloss(const HydraulicEngine& e, int i, double dp, double n, double& hloss, double& hgrad) {
  const double d = e.SolverDemandFlow[i];
  const double full = e.SolverFullDemand[i];
  hgrad = n * dp * gradientPower(std::fabs(d) / full, n) / full;
  hloss = hgrad * d / n;
  addlowerbarrier(e.model, d, hloss, hgrad);
  addupperbarrier(e.model, d - full, hloss, hgrad);
}

int openleakage(Project& p, HydraulicEngine& e) {
  const Network& net = p.net;
  e.leakage.clear();
  e.hasLeakage = false;
  e.leakageChanged = false;
  std::fill(e.LeakageFlow.begin(), e.LeakageFlow.end(), 0.0);
  for (int k = 1; k <= net.Nlinks() && !e.hasLeakage; ++k) {
    const Link& l = net.links[k];
    e.hasLeakage = l.Type <= EN_PIPE && (l.LeakArea > 0.0 || l.LeakExpan > 0.0);
  }
  if (!e.hasLeakage)
    return 0;
  e.leakage.assign(static_cast<std::size_t>(net.Njuncs + 1), LeakageRecord{});
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    if (l.Type > EN_PIPE || (l.LeakArea <= 0.0 && l.LeakExpan <= 0.0))
      continue;
    const double cfa = l.LeakArea * 4.8149766e-6 / 0.09290304 * l.Len / 100.0;
    const double cva = l.LeakExpan * 4.8149766e-6 / 0.3048 * l.Len / 100.0;
    const bool j1 = l.N1 <= net.Njuncs, j2 = l.N2 <= net.Njuncs;
    const double share = (j1 && j2) ? 0.5 : 1.0;
    for (const auto& [node, isJ] : {std::pair{l.N1, j1}, std::pair{l.N2, j2}}) {
      if (!isJ)
        continue;
      e.leakage[static_cast<std::size_t>(node)].cfa += cfa * share;
      e.leakage[static_cast<std::size_t>(node)].cva += cva * share;
    }
  }
  const double q0 = 0.001 / e.model.FlowScale;
  for (int i = 1; i <= net.Njuncs; ++i) {
    LeakageRecord& r = e.leakage[static_cast<std::size_t>(i)];
    if (r.cfa > 0.0) {
      r.cfa = hydresistancetosolver(e.model, 1.0 / (r.cfa * r.cfa), 2.0);
      r.qfa = q0;
    }
    if (r.cva > 0.0) {
      r.cva = hydresistancetosolver(e.model, 1.0 / std::pow(r.cva, 2.0 / 3.0), 2.0 / 3.0);
      r.qva = q0;
    }
  }
  return 0;
}

void leakagecoeffs(const Project& p, HydraulicEngine& e) {
  const SolverModel& m = e.model;
  for (int i = 1; i <= p.net.Njuncs; ++i) {
    const LeakageRecord& r = e.leakage[static_cast<std::size_t>(i)];
    if (r.cfa == 0.0 && r.cva == 0.0)
      continue;
    double hloss = 0.0, hgrad = 0.0;
    if (r.cfa > 0.0) {
      leakageHeadLoss(m, r.cfa, r.qfa, 2.0, hloss, hgrad);
      if (hgrad > 0.0) {
        e.Aii[i] += 1.0 / hgrad;
        e.F[i] += (hloss + m.SolverElevation[i]) / hgrad;
      }
    }
    if (r.cva > 0.0) {
      leakageHeadLoss(m, r.cva, r.qva, 2.0 / 3.0, hloss, hgrad);
      if (hgrad > 0.0) {
        e.Aii[i] += 1.0 / hgrad;
        e.F[i] += (hloss + m.SolverElevation[i]) / hgrad;
      }
    }
    e.Xflow[i] -= r.qfa + r.qva;
  }
}

double leakageflowchange(const Project& p, HydraulicEngine& e, int i) {
  (void)p;
  LeakageRecord& r = e.leakage[static_cast<std::size_t>(i)];
  if (r.cfa == 0.0 && r.cva == 0.0)
    return 0.0;
  const SolverModel& m = e.model;
  const double pressure = e.SolverNodeHead[i] - m.SolverElevation[i];
  double dqsum = 0.0;
  double hloss = 0.0, hgrad = 0.0;
  if (r.cfa > 0.0) {
    hloss = hgrad = 0.0;
    leakageHeadLoss(m, r.cfa, r.qfa, 2.0, hloss, hgrad);
    if (hgrad > 0.0) {
      const double dq = (hloss - pressure) / hgrad * e.RelaxFactor;
      r.qfa -= dq;
      dqsum += dq;
    }
  }
  if (r.cva > 0.0) {
    hloss = hgrad = 0.0;
    leakageHeadLoss(m, r.cva, r.qva, 2.0 / 3.0, hloss, hgrad);
    if (hgrad > 0.0) {
      const double dq = (hloss - pressure) / hgrad * e.RelaxFactor;
      r.qva -= dq;
      dqsum += dq;
    }
  }
  e.SolverLeakageFlow[i] = r.qfa + r.qva;
  return dqsum;
}

int leakagehasconverged(const Project& p, const HydraulicEngine& e) {
  const SolverModel& m = e.model;
  for (int i = 1; i <= p.net.Njuncs; ++i) {
    const LeakageRecord& r = e.leakage[static_cast<std::size_t>(i)];
    if (r.cfa == 0.0 && r.cva == 0.0)
      continue;
    const double pressure = e.SolverNodeHead[i] - m.SolverElevation[i];
    double reference = 0.0;
    if (pressure > 0.0) {
      if (r.cfa > 0.0)
        reference += std::sqrt(pressure / r.cfa);
      if (r.cva > 0.0)
        reference += std::pow(pressure / r.cva, 1.5);
    }
    if (std::fabs(reference - (r.qfa + r.qva)) > m.SolverPdaQtol)
      return 0;
  }
  return 1;
}

namespace {

void otherLinkCoeff(Project& p, HydraulicEngine& e, int k) {
  switch (e.model.LinkType[static_cast<std::size_t>(k)]) {
    case EN_CVPIPE:
    case EN_PIPE:
      pipeCoeff(p, e, k);
      break;
    case EN_PUMP:
      pumpCoeff(p, e, k);
      break;
    default:
      valveCoeff(p, e, k);
      break;
  }
}

// Lists the links that are not open pipes, unless the statuses and types are those
// of the last listing.
void sortHeadLossLinks(const Project& p, HydraulicEngine& e) {
  const auto size = static_cast<std::size_t>(p.net.Nlinks()) + 1;
  const std::vector<int>& type = e.model.LinkType;
  const std::size_t bytes = size * sizeof(int);
  if (e.batchStatus.size() == size && e.batchType.size() == size && e.LinkStatus.size() == size &&
      type.size() == size && std::memcmp(e.LinkStatus.data(), e.batchStatus.data(), bytes) == 0 &&
      std::memcmp(type.data(), e.batchType.data(), bytes) == 0)
    return;
  e.batchStatus.assign(e.LinkStatus.begin(), e.LinkStatus.end());
  e.batchType.assign(type.begin(), type.end());
  e.batchStatus.resize(size, 0);
  e.batchType.resize(size, 0);
  // Room for every link at once, so that sorting again in a later period allocates nothing.
  e.otherLink.reserve(size);
  e.otherLink.clear();
  for (int k = 1; k < static_cast<int>(size); ++k) {
    const int t = e.batchType[static_cast<std::size_t>(k)];
    const bool pipe =
        (t == EN_PIPE || t == EN_CVPIPE) && e.batchStatus[static_cast<std::size_t>(k)] > kClosed;
    if (!pipe)
      e.otherLink.push_back(k);
  }
}

// Hazen-Williams: one vector pass over every link's own columns (flows, resistances, minor
// losses) straight into P and Y, then the links that are not open pipes overwrite theirs. Gathering
// the open pipes into columns and scattering the results back cost more than the few links
// computed for nothing; an open pipe's inputs are the same either way, and so are its results.
void hazenWilliamsCoeffs(Project& p, HydraulicEngine& e) {
  sortHeadLossLinks(p, e);
  const SolverModel& m = e.model;
  const auto count = static_cast<std::size_t>(p.net.Nlinks());
  const PowerLawPipes pipes{{e.SolverLinkFlow.data() + 1, count},
                            {m.SolverPipeResistance.data() + 1, count},
                            {m.SolverMinorLoss.data() + 1, count},
                            p.hyd.Hexp,
                            m.SolverRQtol};
  powerLawPipeArrays(pipes, {e.P.data() + 1, count}, {e.Y.data() + 1, count});
  for (const int k : e.otherLink)
    otherLinkCoeff(p, e, k);
}

// Darcy-Weisbach: as Hazen-Williams, one vector pass over every link's columns.
void darcyWeisbachCoeffs(Project& p, HydraulicEngine& e) {
  sortHeadLossLinks(p, e);
  const auto count = static_cast<std::size_t>(p.net.Nlinks());
  darcyWeisbachPipeArrays(darcyWeisbachColumns(e, 1, count), {e.P.data() + 1, count},
                          {e.Y.data() + 1, count});
  for (const int k : e.otherLink)
    otherLinkCoeff(p, e, k);
}

}  // namespace

void headlosscoeffs(Project& p, HydraulicEngine& e) {
  if (p.hyd.Formflag == EN_HW && std::fabs(p.hyd.Hexp - 1.0) <= 1.0) {
    hazenWilliamsCoeffs(p, e);
    return;
  }
  if (p.hyd.Formflag == EN_DW) {
    darcyWeisbachCoeffs(p, e);
    return;
  }
  for (int k = 1; k <= p.net.Nlinks(); ++k)
    otherLinkCoeff(p, e, k);
}

void matrixcoeffs(Project& p, HydraulicEngine& e) {
  std::fill(e.Aii.begin(), e.Aii.end(), 0.0);
  std::fill(e.Aij.begin(), e.Aij.end(), 0.0);
  std::fill(e.F.begin(), e.F.end(), 0.0);
  std::fill(e.Xflow.begin(), e.Xflow.end(), 0.0);
  linkcoeffs(p, e);
  emittercoeffs(p, e);
  demandcoeffs(p, e);
  if (e.hasLeakage)
    leakagecoeffs(p, e);
  nodecoeffs(p, e);
  valvecoeffs(p, e);
}

}  // namespace velto::epanet
