#include "input_writer.h"

#include <cmath>
#include <cstdio>

#include "error_codes.h"
#include "network.h"
#include "replacing_file.h"
#include "report.h"
#include "rules.h"
#include "text.h"
#include "units.h"

namespace velto::epanet {
namespace {

std::string num(double v) {
  return numberText(v);
}

// The reader takes a count option's whole part but refuses a zero, so a count that is zero (read
// from a fraction below one) is written as a fraction that reads back as zero.
std::string countText(int count) {
  return count == 0 ? std::string("0.5") : std::to_string(count);
}

class Writer {
public:
  explicit Writer(const Project& p) : p_(p), u_(p.Ucf) {}
  std::string run();

private:
  void line(const std::string& text) { out_ += text + "\n"; }
  void section(const char* name) {
    out_ += "\n";
    out_ += name;
    out_ += "\n";
  }
  static std::string withComment(std::string text, const std::string& comment) {
    if (!comment.empty())
      text += " ;" + comment;
    return text;
  }
  std::string patternId(int index) const { return index > 0 ? p_.net.patterns[index].ID : std::string(); }
  std::string curveId(int index) const { return index > 0 ? p_.net.curves[index].ID : std::string(); }

  void title();
  void junctions();
  void reservoirs();
  void tanks();
  void pipes();
  void pumps();
  void valves();
  void tags();
  void demands();
  void status();
  void patterns();
  void curves();
  void controls();
  void rules();
  void energy();
  void emitters();
  void leakage();
  void quality();
  void sources();
  void reactions();
  void mixing();
  void options();
  void times();
  void report();
  void coordinates();
  void vertices();
  void labels();
  void backdrop();

  const Project& p_;
  const std::array<double, kFieldCount>& u_;
  std::string out_;
};

std::string Writer::run() {
  title();
  junctions();
  reservoirs();
  tanks();
  pipes();
  pumps();
  valves();
  tags();
  demands();
  status();
  patterns();
  curves();
  controls();
  rules();
  energy();
  emitters();
  leakage();
  quality();
  sources();
  reactions();
  mixing();
  options();
  times();
  report();
  coordinates();
  vertices();
  labels();
  backdrop();
  out_ += "\n[END]\n";
  return out_;
}

void Writer::title() {
  out_ += "[TITLE]\n";
  for (const std::string& t : p_.Title) {
    if (!t.empty())
      line(t);
  }
}

void Writer::junctions() {
  section("[JUNCTIONS]");
  line(";ID\tElevation");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Njuncs; ++i) {
    const Node& n = net.nodes[i];
    line(withComment(" " + n.ID + "\t" + num(n.El * u_[kElev]), n.Comment));
  }
}

void Writer::reservoirs() {
  section("[RESERVOIRS]");
  line(";ID\tHead\tPattern");
  const Network& net = p_.net;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    const Node& n = net.nodes[tk.Node];
    if (n.Type != 1)
      continue;
    std::string text = " " + n.ID + "\t" + num(n.El * u_[kElev]);
    if (tk.Pat > 0)
      text += "\t" + patternId(tk.Pat);
    line(withComment(text, n.Comment));
  }
}

void Writer::tanks() {
  section("[TANKS]");
  line(";ID\tElevation\tInitLevel\tMinLevel\tMaxLevel\tDiameter\tMinVol\tVolCurve\tOverflow");
  const Network& net = p_.net;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    const Node& n = net.nodes[tk.Node];
    if (n.Type != 2)
      continue;
    const double diam = std::sqrt(4.0 * tk.A / 3.14159265358979323846) * u_[kElev];
    std::string text = " " + n.ID + "\t" + num(n.El * u_[kElev]) + "\t" + num((tk.H0 - n.El) * u_[kElev]) +
                       "\t" + num((tk.Hmin - n.El) * u_[kElev]) + "\t" + num((tk.Hmax - n.El) * u_[kElev]) +
                       "\t" + num(diam) + "\t" + num(tk.Vmin * u_[kVolume]);
    if (tk.Vcurve > 0 || tk.CanOverflow)
      text += "\t" + (tk.Vcurve > 0 ? curveId(tk.Vcurve) : std::string("*"));
    if (tk.CanOverflow)
      text += "\tYES";
    line(withComment(text, n.Comment));
  }
}

void Writer::pipes() {
  section("[PIPES]");
  line(";ID\tNode1\tNode2\tLength\tDiameter\tRoughness\tMinorLoss\tStatus");
  const Network& net = p_.net;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    if (l.Type > 1)
      continue;
    const double rough = p_.hyd.Formflag == 1 ? l.Kc * 1000.0 * u_[kElev] : l.Kc;
    const double d2 = l.Diam * l.Diam;
    const double mloss = l.Km * d2 * d2 / 0.02517;
    std::string text = " " + l.ID + "\t" + net.nodes[l.N1].ID + "\t" + net.nodes[l.N2].ID + "\t" +
                       num(l.Len * u_[kLength]) + "\t" + num(l.Diam * u_[kDiam]) + "\t" + num(rough) + "\t" +
                       num(mloss) + "\t" +
                       (l.Type == 0               ? "CV"
                        : l.InitStatus <= kClosed ? "Closed"
                                                  : "Open");
    line(withComment(text, l.Comment));
  }
}

void Writer::pumps() {
  section("[PUMPS]");
  line(";ID\tNode1\tNode2\tParameters");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Npumps(); ++i) {
    const Pump& pump = net.pumps[i];
    const Link& l = net.links[pump.Link];
    std::string text = " " + l.ID + "\t" + net.nodes[l.N1].ID + "\t" + net.nodes[l.N2].ID;
    if (pump.Hcurve > 0)
      text += "\tHEAD " + curveId(pump.Hcurve);
    // The reader divides the file's power by the power unit factor: written times that factor,
    // the file reads back as the same pump.
    if (pump.Power > 0.0)
      text += "\tPOWER " + num(pump.Power * u_[kPower]);
    if (l.Kc != 1.0 && l.Kc != kMissing)
      text += "\tSPEED " + num(l.Kc);
    if (pump.Upat > 0)
      text += "\tPATTERN " + patternId(pump.Upat);
    line(withComment(text, l.Comment));
  }
}

void Writer::valves() {
  section("[VALVES]");
  line(";ID\tNode1\tNode2\tDiameter\tType\tSetting\tMinorLoss");
  static constexpr const char* kTypes[] = {"", "", "", "PRV", "PSV", "PBV", "FCV", "TCV", "GPV", "PCV"};
  const Network& net = p_.net;
  for (int i = 1; i <= net.Nvalves(); ++i) {
    const Valve& v = net.valves[i];
    const Link& l = net.links[v.Link];
    double setting = l.Kc;
    if (l.Type == 3 || l.Type == 4 || l.Type == 5)
      setting *= u_[kPressure];
    else if (l.Type == 6)
      setting *= u_[kFlow];
    const double d2 = l.Diam * l.Diam;
    const double mloss = l.Km * d2 * d2 / 0.02517;
    std::string text = " " + l.ID + "\t" + net.nodes[l.N1].ID + "\t" + net.nodes[l.N2].ID + "\t" +
                       num(l.Diam * u_[kDiam]) + "\t" + kTypes[l.Type] + "\t" +
                       (l.Type == 8 ? curveId(static_cast<int>(std::lround(l.Kc))) : num(setting)) + "\t" +
                       num(mloss);
    if (l.Type == 9 && v.Curve > 0)
      text += "\t" + curveId(v.Curve);
    line(withComment(text, l.Comment));
  }
}

void Writer::tags() {
  section("[TAGS]");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Nnodes(); ++i) {
    if (!net.nodes[i].Tag.empty())
      line(" NODE\t" + net.nodes[i].ID + "\t" + net.nodes[i].Tag);
  }
  for (int k = 1; k <= net.Nlinks(); ++k) {
    if (!net.links[k].Tag.empty())
      line(" LINK\t" + net.links[k].ID + "\t" + net.links[k].Tag);
  }
}

void Writer::demands() {
  section("[DEMANDS]");
  line(";Junction\tDemand\tPattern\tCategory");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Njuncs; ++i) {
    const Node& n = net.nodes[i];
    for (const Demand& d : n.D) {
      std::string text = " " + n.ID + "\t" + num(d.Base * u_[kDemand]);
      if (d.Pat > 0)
        text += "\t" + patternId(d.Pat);
      line(withComment(text, d.Name));
    }
  }
}

void Writer::status() {
  section("[STATUS]");
  line(";ID\tStatus/Setting");
  const Network& net = p_.net;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    if (l.Type == 2 && l.InitStatus <= kClosed)
      line(" " + l.ID + "\tClosed");
    if (isValve(l.Type) && l.InitStatus != kActive) {
      line(" " + l.ID + "\t" + (l.InitStatus <= kClosed ? "Closed" : "Open"));
    }
    // A file cannot mark a GPV active (readers refuse the line), so an active GPV is left to
    // read back open, as every GPV of a file does.
  }
}

void Writer::patterns() {
  section("[PATTERNS]");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Npats(); ++i) {
    const Pattern& pat = net.patterns[i];
    line(";" + pat.Comment);
    std::string text;
    for (std::size_t j = 0; j < pat.F.size(); ++j) {
      if (j % 6 == 0) {
        if (!text.empty())
          line(text);
        text = " " + pat.ID;
      }
      text += "\t" + num(pat.F[j]);
    }
    if (!text.empty())
      line(text);
  }
}

void Writer::curves() {
  section("[CURVES]");
  static constexpr const char* kTypes[] = {"VOLUME", "PUMP", "EFFICIENCY", "HEADLOSS", "GENERIC", "VALVE"};
  const Network& net = p_.net;
  for (int i = 1; i <= net.Ncurves(); ++i) {
    const Curve& c = net.curves[i];
    line(";" + c.Comment);
    for (std::size_t j = 0; j < c.X.size(); ++j) {
      std::string text = " " + c.ID + "\t" + num(c.X[j]) + "\t" + num(c.Y[j]);
      if (j == 0 && c.Type >= 0 && c.Type <= 5)
        text += std::string("\t") + kTypes[c.Type];
      line(text);
    }
  }
}

void Writer::controls() {
  section("[CONTROLS]");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Ncontrols(); ++i) {
    const Control& c = net.controls[i];
    const Link& l = net.links[c.Link];
    std::string action;
    if (c.Setting == kMissing || l.Type <= 1 || l.Type == 8) {
      action = c.Status <= kClosed ? "CLOSED" : c.Status == kActive ? "ACTIVE" : "OPEN";
    } else if (l.Type == 2) {
      action = num(c.Setting);
    } else {
      double s = c.Setting;
      if (l.Type == 3 || l.Type == 4 || l.Type == 5)
        s *= u_[kPressure];
      else if (l.Type == 6)
        s *= u_[kFlow];
      action = num(s);
    }
    std::string text = " LINK " + l.ID + " " + action;
    if (c.Type <= 1) {
      const Node& n = net.nodes[c.Node];
      const double level =
          c.Node > net.Njuncs ? (c.Grade - n.El) * u_[kElev] : (c.Grade - n.El) * u_[kPressure];
      text += " IF NODE " + n.ID + (c.Type == 0 ? " BELOW " : " ABOVE ") + num(level);
    } else {
      text += (c.Type == 2 ? " AT TIME " : " AT CLOCKTIME ") + clockText(c.Time);
    }
    if (!c.isEnabled)
      text += " DISABLED";
    line(text);
  }
}

void Writer::rules() {
  section("[RULES]");
  for (int r = 1; r <= p_.net.Nrules(); ++r) {
    out_ += ruleText(p_, r);
    out_ += "\n";
  }
}

void Writer::energy() {
  section("[ENERGY]");
  const Hydraul& h = p_.hyd;
  line(" Global Efficiency\t" + num(h.Epump));
  line(" Global Price\t" + num(h.Ecost));
  if (h.Epat > 0)
    line(" Global Pattern\t" + patternId(h.Epat));
  line(" Demand Charge\t" + num(h.Dcost));
  const Network& net = p_.net;
  for (int i = 1; i <= net.Npumps(); ++i) {
    const Pump& pump = net.pumps[i];
    const std::string id = net.links[pump.Link].ID;
    if (pump.Ecurve > 0)
      line(" Pump\t" + id + "\tEfficiency\t" + curveId(pump.Ecurve));
    if (pump.Ecost > 0.0)
      line(" Pump\t" + id + "\tPrice\t" + num(pump.Ecost));
    if (pump.Epat > 0)
      line(" Pump\t" + id + "\tPattern\t" + patternId(pump.Epat));
  }
}

void Writer::emitters() {
  section("[EMITTERS]");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Njuncs; ++i) {
    const double ke = net.nodes[i].Ke;
    if (ke <= 0.0)
      continue;
    // Per root psi in US flow units and per root metre in SI, as the reader takes it.
    line(" " + net.nodes[i].ID + "\t" + num(emitterToUser(p_, ke)));
  }
}

void Writer::leakage() {
  section("[LEAKAGE]");
  const Network& net = p_.net;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    if (l.Type > 1 || (l.LeakArea == 0.0 && l.LeakExpan == 0.0))
      continue;
    line(" " + l.ID + "\t" + num(l.LeakArea / u_[kLength]) + "\t" + num(l.LeakExpan / u_[kLength]));
  }
}

void Writer::quality() {
  section("[QUALITY]");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Nnodes(); ++i) {
    if (net.nodes[i].C0 != 0.0)
      line(" " + net.nodes[i].ID + "\t" + num(net.nodes[i].C0 * u_[kQuality]));
  }
}

void Writer::sources() {
  section("[SOURCES]");
  static constexpr const char* kTypes[] = {"CONCEN", "MASS", "SETPOINT", "FLOWPACED"};
  const Network& net = p_.net;
  for (int i = 1; i <= net.Nnodes(); ++i) {
    const Node& n = net.nodes[i];
    if (!n.HasSource)
      continue;
    std::string text = " " + n.ID + "\t" + kTypes[n.S.Type] + "\t" + num(n.S.C0);
    if (n.S.Pat > 0)
      text += "\t" + patternId(n.S.Pat);
    line(text);
  }
}

void Writer::reactions() {
  section("[REACTIONS]");
  const Quality& q = p_.qual;
  const double wallUnits = 1.0;
  line(" Order Bulk\t" + num(q.BulkOrder));
  line(" Order Wall\t" + num(q.WallOrder));
  line(" Order Tank\t" + num(q.TankOrder));
  line(" Global Bulk\t" + num(q.Kbulk * kSecPerDay));
  line(" Global Wall\t" + num(q.Kwall * kSecPerDay / wallUnits));
  if (q.Climit != 0.0)
    line(" Limiting Potential\t" + num(q.Climit));
  if (q.Rfactor != 0.0)
    line(" Roughness Correlation\t" + num(q.Rfactor));
  const Network& net = p_.net;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    if (l.Type > 1)
      continue;
    if (l.Kb != q.Kbulk)
      line(" Bulk\t" + l.ID + "\t" + num(l.Kb * kSecPerDay));
    if (l.Kw != q.Kwall)
      line(" Wall\t" + l.ID + "\t" + num(l.Kw * kSecPerDay / wallUnits));
  }
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    if (net.nodes[tk.Node].Type == 2 && tk.Kb != q.Kbulk) {
      line(" Tank\t" + net.nodes[tk.Node].ID + "\t" + num(tk.Kb * kSecPerDay));
    }
  }
}

void Writer::mixing() {
  section("[MIXING]");
  static constexpr const char* kModels[] = {"MIXED", "2COMP", "FIFO", "LIFO"};
  const Network& net = p_.net;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    if (net.nodes[tk.Node].Type != 2)
      continue;
    if (tk.MixModel == 0 && tk.V1frac == 1.0)
      continue;
    std::string text = " " + net.nodes[tk.Node].ID + "\t" + kModels[tk.MixModel];
    if (tk.MixModel == 1)
      text += "\t" + num(tk.V1frac);
    line(text);
  }
}

void Writer::options() {
  section("[OPTIONS]");
  static constexpr const char* kUnits[] = {"CFS", "GPM", "MGD", "IMGD", "AFD", "LPS",
                                           "LPM", "MLD", "CMH", "CMD",  "CMS"};
  static constexpr const char* kPress[] = {"PSI", "KPA", "METERS", "BAR", "FEET"};
  static constexpr const char* kForms[] = {"H-W", "D-W", "C-M"};
  const Hydraul& h = p_.hyd;
  const Quality& q = p_.qual;
  line(std::string(" UNITS\t") + kUnits[h.Flowflag]);
  line(std::string(" PRESSURE\t") + kPress[h.Pressflag]);
  line(std::string(" HEADLOSS\t") + kForms[h.Formflag]);
  if (h.HydFileMode > 0)
    line(std::string(" HYDRAULICS\t") + (h.HydFileMode == 1 ? "USE\t" : "SAVE\t") + h.HydFileName);
  switch (q.Qualflag) {
    case 1:
      line(" QUALITY\t" + q.ChemName + "\t" + q.ChemUnits);
      break;
    case 2:
      line(" QUALITY\tAGE");
      break;
    case 3:
      line(" QUALITY\tTRACE\t" + p_.net.nodes[q.TraceNode].ID);
      break;
    default:
      line(" QUALITY\tNONE");
      break;
  }
  line(" UNBALANCED\t" +
       (h.ExtraIter == -1 ? std::string("STOP") : "CONTINUE\t" + std::to_string(h.ExtraIter)));
  // A default pattern that does not exist stands for "no default pattern".
  if (h.DefPat > 0)
    line(" PATTERN\t" + patternId(h.DefPat));
  else if (findPattern(p_.net, "1") > 0)
    line(" PATTERN\t\"\"");
  line(" DEMAND MULTIPLIER\t" + num(h.Dmult));
  line(std::string(" DEMAND MODEL\t") + (h.DemandModel == 1 ? "PDA" : "DDA"));
  // The reader refuses a required pressure less than 0.1 above the minimum; such
  // limits (left over from a change of units) are not written.
  const double pmin = h.Pmin * u_[kPressure];
  const double preq = h.Preq * u_[kPressure];
  if (preq >= pmin + 0.1) {
    line(" MINIMUM PRESSURE\t" + num(pmin));
    line(" REQUIRED PRESSURE\t" + num(preq));
  }
  line(" PRESSURE EXPONENT\t" + num(h.Pexp));
  line(" EMITTER EXPONENT\t" + num(1.0 / h.Qexp));
  line(std::string(" BACKFLOW ALLOWED\t") + (h.EmitBackFlag ? "YES" : "NO"));
  line(" VISCOSITY\t" + num(h.Viscos / kViscosity));
  line(" DIFFUSIVITY\t" + num(q.Diffus / kDiffusivity));
  line(" SPECIFIC GRAVITY\t" + num(h.SpGrav));
  line(" TRIALS\t" + countText(h.MaxIter));
  line(" ACCURACY\t" + num(h.Hacc));
  line(" TOLERANCE\t" + num(q.Ctol * u_[kQuality]));
  line(" CHECKFREQ\t" + countText(h.CheckFreq));
  line(" MAXCHECK\t" + countText(h.MaxCheck));
  line(" DAMPLIMIT\t" + num(h.DampLimit));
  if (h.HeadErrorLimit > 0.0)
    line(" HEADERROR\t" + num(h.HeadErrorLimit * u_[kHead]));
  if (h.FlowChangeLimit > 0.0)
    line(" FLOWCHANGE\t" + num(h.FlowChangeLimit * u_[kFlow]));
  if (!p_.MapFile.empty())
    line(" MAP\t" + p_.MapFile);
}

void Writer::times() {
  section("[TIMES]");
  static constexpr const char* kStats[] = {"NONE", "AVERAGE", "MINIMUM", "MAXIMUM", "RANGE"};
  const Times& t = p_.times;
  auto seconds = [](long s) { return std::to_string(s) + " SEC"; };
  line(" DURATION\t" + seconds(t.Dur));
  line(" HYDRAULIC TIMESTEP\t" + seconds(t.Hstep));
  line(" QUALITY TIMESTEP\t" + seconds(t.Qstep));
  line(" PATTERN TIMESTEP\t" + seconds(t.Pstep));
  line(" PATTERN START\t" + seconds(t.Pstart));
  line(" REPORT TIMESTEP\t" + seconds(t.Rstep));
  line(" REPORT START\t" + seconds(t.Rstart));
  line(" RULE TIMESTEP\t" + seconds(t.Rulestep));
  line(" START CLOCKTIME\t" + seconds(t.Tstart));
  line(std::string(" STATISTIC\t") + kStats[t.Tstatflag]);
}

void Writer::report() {
  section("[REPORT]");
  out_ += reportSectionText(p_);
}

void Writer::coordinates() {
  section("[COORDINATES]");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Nnodes(); ++i) {
    const Node& n = net.nodes[i];
    if (n.HasCoord)
      line(" " + n.ID + "\t" + num(n.X) + "\t" + num(n.Y));
  }
}

void Writer::vertices() {
  section("[VERTICES]");
  const Network& net = p_.net;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    for (const Vertex& v : net.links[k].Vertices)
      line(" " + net.links[k].ID + "\t" + num(v.X) + "\t" + num(v.Y));
  }
}

void Writer::labels() {
  section("[LABELS]");
  for (const Label& l : p_.net.labels) {
    std::string text = " " + num(l.X) + "\t" + num(l.Y) + "\t\"";
    text += l.text();
    text += "\"";
    if (!l.anchor().empty()) {
      text += "\t";
      text += l.anchor();
    }
    line(text);
  }
}

void Writer::backdrop() {
  section("[BACKDROP]");
  out_ += p_.BackdropText;
}

// Which quantities a curve's x and y values measure, by the curve's use.
void curveFields(const Project& p, int curve, int& xField, int& yField, int& usedAs) {
  xField = yField = -1;
  const Network& net = p.net;
  int type = net.curves[curve].Type;
  for (int i = 1; i <= net.Npumps(); ++i) {
    if (net.pumps[i].Hcurve == curve)
      type = 1;
    if (net.pumps[i].Ecurve == curve)
      type = 2;
  }
  for (int t = 1; t <= net.Ntanks(); ++t) {
    if (net.tanks[t].Vcurve == curve)
      type = 0;
  }
  for (int v = 1; v <= net.Nvalves(); ++v) {
    const Link& l = net.links[net.valves[v].Link];
    if (l.Type == 8 && std::lround(l.Kc) == curve)
      type = 3;
  }
  usedAs = type;
  switch (type) {
    case 0:
      xField = kElev;
      yField = kVolume;
      break;
    case 1:
      xField = kFlow;
      yField = kHead;
      break;
    case 2:
      xField = kFlow;
      break;
    case 3:
      xField = kFlow;
      yField = kHead;
      break;
    default:
      break;
  }
}

}  // namespace

void convertRuleValues(Project& p, const std::array<double, kFieldCount>& old) {
  for (int r = 1; r <= p.net.Nrules(); ++r) {
    for (Premise& pr : p.net.rules[r].premises) {
      int field = -1;
      switch (pr.variable) {
        case 0:
          field = kDemand;
          break;  // DEMAND
        case 1:
        case 2:
        case 3:
          field = kHead;
          break;  // HEAD, GRADE, LEVEL
        case 4:
          field = kPressure;
          break;  // PRESSURE
        case 5:
          field = kFlow;
          break;  // FLOW
        default:
          break;
      }
      if (field >= 0 && pr.value != kMissing)
        pr.value = pr.value / old[field] * p.Ucf[field];
    }
  }
}

std::string inputText(const Project& p) {
  Writer writer(p);
  return writer.run();
}

int writeInputFile(const Project& p, const std::string& path) {
  // The whole text first: a file that cannot be built leaves no file touched.
  const std::string text = inputText(p);
  // As in the reference: 302 for a file that cannot be opened for writing, 308 for one that could
  // not be written in full. A saved input file is kept on disk before it replaces the old one.
  bool opened = false;
  const bool written = replaceFile(
      path, Replacement::kRenamedOnDisk,
      [&](std::FILE* out) { return std::fwrite(text.data(), 1, text.size(), out) == text.size(); }, &opened);
  return written ? 0 : opened ? kErrSaveResults : kErrOpenInputFile;
}

int setFlowUnits(Project& p, int units) {
  const std::array<double, kFieldCount> old = p.Ucf;
  std::vector<std::pair<int, int>> fields(p.net.curves.size());
  for (int c = 1; c <= p.net.Ncurves(); ++c) {
    // A curve in use takes the type of its use.
    int usedAs = -1;
    curveFields(p, c, fields[c].first, fields[c].second, usedAs);
    if (usedAs >= 0)
      p.net.curves[c].Type = usedAs;
  }
  p.hyd.Flowflag = units;
  initUnits(p);
  convertRuleValues(p, old);
  for (int c = 1; c <= p.net.Ncurves(); ++c) {
    Curve& curve = p.net.curves[c];
    const auto [xf, yf] = fields[c];
    if (xf >= 0) {
      for (double& x : curve.X)
        x = x / old[xf] * p.Ucf[xf];
    }
    if (yf >= 0) {
      for (double& y : curve.Y)
        y = y / old[yf] * p.Ucf[yf];
    }
  }
  return 0;
}

}  // namespace velto::epanet
