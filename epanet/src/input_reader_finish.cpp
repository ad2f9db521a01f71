// After the last line: the values read in the file's units turned into internal ones, and what the
// network derives from them.
#include "input_file_reader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "quality_reactions.h"
#include "units.h"

namespace velto::epanet {

// Converts the values read in the user's units to internal units.
void InputFileReader::convertUnits() {
  Project& p = p_;
  Network& net = p.net;
  Hydraul& h = p.hyd;
  if (!pressureGiven_)
    h.Pressflag = isUsFlowUnits(h.Flowflag) ? 0 : 2;
  // The reader holds the accuracy to 1e-5 at the finest.
  if (h.Hacc < 1.0e-5)
    h.Hacc = 1.0e-5;
  if (h.Formflag == 0)
    h.Hexp = 1.852;
  else
    h.Hexp = 2.0;
  // Values above a threshold are relative to water; smaller ones are absolute (m2/s in SI units).
  const double area = isUsFlowUnits(h.Flowflag) ? 1.0 : kMPerFt * kMPerFt;
  h.Viscos = viscosity_ > 1.0e-3 ? viscosity_ * kViscosity : viscosity_ / area;
  p.qual.Diffus = diffusivity_ > 1.0e-4 ? diffusivity_ * kDiffusivity : diffusivity_ / area;
  initUnits(p);
  const auto& u = p.Ucf;
  h.Pmin /= u[kPressure];
  h.Preq /= u[kPressure];
  h.HeadErrorLimit /= u[kHead];
  h.FlowChangeLimit /= u[kFlow];

  for (int i = 1; i <= net.Njuncs; ++i) {
    Node& n = net.nodes[i];
    n.El /= u[kElev];
    for (Demand& d : n.D)
      d.Base /= u[kDemand];
    // Per root psi in US flow units and per root metre in SI, whatever the pressure units.
    n.Ke = emitterToInternal(p, emitterCoeff_[i], emitterPressureFactor(p));
  }
  const double perDay = 1.0 / kSecPerDay;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    Tank& tk = net.tanks[t];
    Node& n = net.nodes[tk.Node];
    n.El /= u[kElev];
    tk.Kb = tk.Kb == kMissing ? globalKb_ * perDay : tk.Kb * perDay;
    if (n.Type == 1) {
      tk.A = 0.0;
      tk.H0 = tk.Hmin = tk.Hmax = n.El;
      continue;
    }
    // The levels are held as the file gave them, and the volumes are worked out of the file's own
    // levels, diameter or volume curve, and minimum volume, in its own units, as the reference does:
    // out of the head less the elevation, in feet, they differ in their last bits.
    const double fileDiameter = tk.A;
    const double fileMinimumLevel = tk.Hmin;
    const double fileInitialLevel = tk.H0;
    const double fileMaximumLevel = tk.Hmax;
    const double fileMinimumVolume = tk.Vmin;
    tk.L0 = tk.H0 / u[kElev];
    tk.Lmin = tk.Hmin / u[kElev];
    tk.Lmax = tk.Hmax / u[kElev];
    tk.H0 = n.El + tk.L0;
    tk.Hmin = n.El + tk.Lmin;
    tk.Hmax = n.El + tk.Lmax;
    const double diam = tk.A / u[kElev];
    tk.A = tankArea(diam);
    tk.Vmin /= u[kVolume];
    tk.GivenDiam = diam;
    tk.GivenVmin = tk.Vmin;
    updateTankVolumes(p, t);
    const Curve* curve = tk.Vcurve > 0 && tk.Vcurve <= net.Ncurves() ? &net.curves[tk.Vcurve] : nullptr;
    const auto volume = [&](double level) {
      return (curve != nullptr ? curveVolume(*curve, level)
                               : cylinderVolume(fileDiameter, fileMinimumLevel, fileMinimumVolume, level)) /
             u[kVolume];
    };
    if (curve != nullptr || tk.Vmin == 0.0)
      tk.Vmin = volume(fileMinimumLevel);
    tk.V0 = volume(fileInitialLevel);
    tk.Vmax = volume(fileMaximumLevel);
  }
  // Wall coefficients keep the length units of the file (the quality solver converts them).
  const double wallUnits = 1.0;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    Link& l = net.links[k];
    if (l.Type <= 1) {
      if (l.Kc == kMissing)
        l.Kc = h.Formflag == 0 ? 130.0 : h.Formflag == 1 ? 0.0005 * 1000.0 * u[kElev] : 0.01;
      if (l.Kw == kMissing && p.qual.Rfactor != 0.0)
        l.Kw = roughnessWallCoefficient(p.qual.Rfactor, h.Formflag, l.Kc, l.Diam);
      l.Len /= u[kLength];
      l.Diam /= u[kDiam];
      if (h.Formflag == 1)
        l.Kc /= 1000.0 * u[kElev];
      l.Km = 0.02517 * l.Km / (l.Diam * l.Diam * l.Diam * l.Diam);
      l.Kb = l.Kb == kMissing ? globalKb_ * perDay : l.Kb * perDay;
      l.Kw = l.Kw == kMissing ? globalKw_ * perDay * wallUnits : l.Kw * perDay * wallUnits;
      l.LeakArea *= u[kLength];
      l.LeakExpan *= u[kLength];
    } else if (isValve(l.Type)) {
      l.Diam /= u[kDiam];
      l.Km = 0.02517 * l.Km / (l.Diam * l.Diam * l.Diam * l.Diam);
      if (l.Type == 3 || l.Type == 4 || l.Type == 5)
        l.Kc /= u[kPressure];
      else if (l.Type == 6)
        l.Kc /= u[kFlow];
      l.Kb = l.Kw = 0.0;
    } else {
      l.Kb = l.Kw = 0.0;
    }
    l.InitSetting = l.Kc;
  }
  for (int c = 1; c <= net.Ncontrols(); ++c) {
    Control& ctl = net.controls[c];
    if (ctl.Node > 0) {
      const Node& n = net.nodes[ctl.Node];
      ctl.Grade = ctl.Node > net.Njuncs ? n.El + ctl.Grade / u[kElev] : n.El + ctl.Grade / u[kPressure];
    }
    const Link& l = net.links[ctl.Link];
    if (ctl.Setting != kMissing && isValve(l.Type)) {
      if (l.Type == 3 || l.Type == 4 || l.Type == 5)
        ctl.Setting /= u[kPressure];
      else if (l.Type == 6)
        ctl.Setting /= u[kFlow];
    }
  }
  p.qual.Kbulk = globalKb_ * perDay;
  p.qual.Kwall = globalKw_ * perDay * wallUnits;
}

void InputFileReader::finishNetwork() {
  Project& p = p_;
  Network& net = p.net;
  // Time steps fit one another: the hydraulic step is no longer than the pattern and report steps,
  // and the quality and rule steps, a tenth of it unless the file gives them, are no longer than it.
  Times& tm = p.times;
  if (tm.Pstep <= 0)
    tm.Pstep = 3600;
  if (tm.Rstep <= 0)
    tm.Rstep = tm.Pstep;
  if (tm.Hstep <= 0)
    tm.Hstep = 3600;
  tm.Hstep = std::min({tm.Hstep, tm.Pstep, tm.Rstep});
  if (!qualityStepGiven_ || tm.Qstep <= 0)
    tm.Qstep = tm.Hstep / 10;
  if (!ruleStepGiven_ || tm.Rulestep <= 0)
    tm.Rulestep = tm.Hstep / 10;
  tm.Qstep = std::min(tm.Qstep, tm.Hstep);
  tm.Rulestep = std::min(tm.Rulestep, tm.Hstep);
  // Without a PATTERN option a pattern with ID "1" is the default pattern.
  if (!defaultPatternGiven_)
    p.hyd.DefPat = findPattern(net, "1");
  for (int i = 1; i <= net.Npats(); ++i) {
    if (net.patterns[i].F.empty())
      net.patterns[i].F.push_back(1.0);
  }
  // Pump curve types are worked out when the hydraulic solver opens; until
  // then a pump with a head curve counts as a custom-curve pump.
  for (int i = 1; i <= net.Npumps(); ++i) {
    Pump& pump = net.pumps[i];
    // The file's power is divided by the power unit factor, and the solver divides by it again:
    // an SI file's POWER P drives the pump with P / 0.7457 kW. EPANET 2.3 reads files so; power
    // set, read or saved through the API is the stored value, in the current units.
    pump.Power /= p.Ucf[kPower];
    pump.Ptype = pump.Hcurve > 0 ? kCustom : pump.Power > 0.0 ? kConstHp : kNoCurve;
  }

  setQualityNames(p.qual);
  // Efficiency and volume curves take the type of their use.
  for (int i = 1; i <= net.Npumps(); ++i) {
    if (net.pumps[i].Ecurve > 0)
      net.curves[net.pumps[i].Ecurve].Type = 2;
  }
  for (int t = 1; t <= net.Ntanks(); ++t) {
    if (net.tanks[t].Vcurve > 0)
      net.curves[net.tanks[t].Vcurve].Type = 0;
  }
  initUnits(p);
}

}  // namespace velto::epanet
