#include "input_writer.h"

#include <cmath>
#include <cstdio>

#include <velto/files/replacing_file.h>
#include "error_codes.h"
#include "network.h"
#include "report.h"
#include "rules.h"
#include "text.h"
#include "units.h"

namespace velto::epanet {
namespace {

std::string num(double v) {
  return numberText(v);
}

// The significant digits of a number's text (its mantissa less leading zeros).
int significantDigits(const std::string& text) {
  int digits = 0;
  for (const char c : text) {
    if (c == 'e' || c == 'E')
      break;
    if ((c >= '1' && c <= '9') || (c == '0' && digits > 0))
      ++digits;
  }
  return digits;
}

// Whether a value's own text that reads back may give way to a shorter one (see storedText).
enum class OwnText { Shorten, Keep };

// The text of `shown`, a value the file holds for the stored `stored`, that the reader turns back
// into `stored` through `back` (its own arithmetic for that field). A value converted from internal
// units carries the conversion's last bits: printed in full it reads 0.14599999999999996 where the
// file said 0.146, and where it reads back one bit off it drifts with every save.
template <class Back>
std::string storedText(double stored, double shown, const Back& back, OwnText own = OwnText::Shorten) {
  if (!std::isfinite(shown) || !std::isfinite(stored))
    return numberText(shown);
  const auto readBackAt = [&](int digits, double& value) {
    return parseNumber(numberText(shown, digits), value) && back(value) == stored;
  };
  // The fewest digits up to `most` that read back, as the shortest text of their number (60 rather
  // than 6e+01); empty where `most` digits do not. The count is found by halving: a number with a
  // conversion's last bits reads back from every count down to its own.
  const auto fewestDigits = [&](int most) -> std::string {
    double value = 0.0;
    if (!readBackAt(most, value))
      return {};
    int lo = 1;
    int hi = most - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      double candidate = 0.0;
      if (readBackAt(mid, candidate)) {
        value = candidate;
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
    return numberText(value);
  };
  std::string text = numberText(shown);
  double value = 0.0;
  if (parseNumber(text, value) && back(value) == stored) {
    // The value's own text reads back. A shorter one that reads back too is the number a person
    // wrote under the conversion's last bits, unless the reader works more than the stored number
    // out of the text itself (`OwnText::Keep`): another reader's arithmetic may then round the
    // shorter number elsewhere (a tank's level, whose volumes the reference works out of the
    // level itself, fills the tank a step apart).
    if (own == OwnText::Keep || significantDigits(text) <= 15)
      return text;
    std::string fewest = fewestDigits(15);
    return fewest.empty() ? text : fewest;
  }
  // The value's own text reads back one bit off: any text that reads back.
  if (std::string fewest = fewestDigits(15); !fewest.empty())
    return fewest;
  for (int digits = 16; digits <= 17; ++digits) {
    if (readBackAt(digits, value))
      return numberText(value);
  }
  // A conversion with a rounding of its own (a square root): a neighbour of the shown value may
  // still read back.
  double below = shown;
  double above = shown;
  for (int step = 0; step < 4; ++step) {
    below = std::nextafter(below, -HUGE_VAL);
    above = std::nextafter(above, HUGE_VAL);
    for (double candidate : {below, above}) {
      if (back(candidate) == stored)
        return numberText(candidate);
    }
  }
  return text;
}

// A value the reader divides by its unit factor.
std::string scaled(double stored, double factor) {
  return storedText(stored, stored * factor, [factor](double v) { return v / factor; });
}

// A level above a node's elevation, which the reader adds to that elevation.
std::string aboveElevation(double stored, double elevation, double factor) {
  return storedText(
      stored, (stored - elevation) * factor, [elevation, factor](double v) { return elevation + v / factor; },
      OwnText::Keep);
}

// A minor loss coefficient, which the reader scales by the link's (internal) diameter.
std::string minorLoss(double km, double diam) {
  const double d2 = diam * diam;
  return storedText(km, km * d2 * d2 / 0.02517,
                    [diam](double v) { return 0.02517 * v / (diam * diam * diam * diam); });
}

// A reaction rate per day, which the reader turns into one per second.
std::string perDay(double stored) {
  const double perSecond = 1.0 / kSecPerDay;
  return storedText(stored, stored * kSecPerDay, [perSecond](double v) { return v * perSecond; });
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
  std::string valveSetting(const Link& l, double setting) const;
  std::string minimumVolume(const Tank& tk, const std::string& diameter,
                            const std::string& minimumLevel) const;
  std::string relativeToWater(double stored, double water, double threshold) const;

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

// A pressure or flow setting in the file's units; other valves' settings are kept as given.
std::string Writer::valveSetting(const Link& l, double setting) const {
  if (l.Type == 3 || l.Type == 4 || l.Type == 5)
    return scaled(setting, u_[kPressure]);
  if (l.Type == 6)
    return scaled(setting, u_[kFlow]);
  return num(setting);
}

// A viscosity or diffusivity relative to water's, which the reader takes as absolute (m2/s in SI
// units) at or below `threshold`.
std::string Writer::relativeToWater(double stored, double water, double threshold) const {
  const double area = isUsFlowUnits(p_.hyd.Flowflag) ? 1.0 : kMPerFt * kMPerFt;
  return storedText(stored, stored / water, [=](double v) { return v > threshold ? v * water : v / area; });
}

// A tank's volume at its minimum level. Where it is what the reader works out of the diameter and
// the minimum level as written (the file gave none), none is written, so that it is worked out
// again to the same bits, in ours and in the reference.
std::string Writer::minimumVolume(const Tank& tk, const std::string& diameter,
                                  const std::string& minimumLevel) const {
  double d = 0.0;
  double level = 0.0;
  if (tk.Vcurve == 0 && parseNumber(diameter, d) && parseNumber(minimumLevel, level) &&
      tk.Vmin == cylinderVolume(d, level, 0.0, level) / u_[kVolume])
    return "0";
  if (tk.Vcurve > 0)  // the curve gives the run its volumes; the user's stays in the file
    return scaled(tk.GivenVmin, u_[kVolume]);
  return scaled(tk.Vmin, u_[kVolume]);
}

// A tank's level: the level the file or the caller gave, where its head is still that level above
// the elevation, so that the user's text is written back; otherwise the head less the elevation.
std::string tankLevel(double head, double level, double elevation, double factor) {
  if (elevation + level == head)
    return scaled(level, factor);
  return aboveElevation(head, elevation, factor);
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
    line(withComment(" " + n.ID + "\t" + scaled(n.El, u_[kElev]), n.Comment));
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
    std::string text = " " + n.ID + "\t" + scaled(n.El, u_[kElev]);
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
    const double elev = u_[kElev];
    // The reader takes the diameter and works the area out of it.
    // A tank on a volume curve keeps the diameter the user gave it, which the run does not use.
    const std::string diam =
        tk.Vcurve > 0 && tk.GivenDiam > 0.0
            ? scaled(tk.GivenDiam, elev)
            : storedText(tk.A, tankDiameter(tk.A) * elev, [elev](double v) { return tankArea(v / elev); });
    const std::string minimum = tankLevel(tk.Hmin, tk.Lmin, n.El, elev);
    std::string text = " " + n.ID + "\t" + scaled(n.El, elev) + "\t" + tankLevel(tk.H0, tk.L0, n.El, elev) +
                       "\t" + minimum + "\t" + tankLevel(tk.Hmax, tk.Lmax, n.El, elev) + "\t" + diam + "\t" +
                       minimumVolume(tk, diam, minimum);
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
    const std::string rough = p_.hyd.Formflag == 1 ? scaled(l.Kc, 1000.0 * u_[kElev]) : num(l.Kc);
    std::string text = " " + l.ID + "\t" + net.nodes[l.N1].ID + "\t" + net.nodes[l.N2].ID + "\t" +
                       scaled(l.Len, u_[kLength]) + "\t" + scaled(l.Diam, u_[kDiam]) + "\t" + rough + "\t" +
                       minorLoss(l.Km, l.Diam) + "\t" +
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
      text += "\tPOWER " + scaled(pump.Power, u_[kPower]);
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
    const std::string setting =
        l.Type == 8 ? curveId(static_cast<int>(std::lround(l.Kc))) : valveSetting(l, l.Kc);
    std::string text = " " + l.ID + "\t" + net.nodes[l.N1].ID + "\t" + net.nodes[l.N2].ID + "\t" +
                       scaled(l.Diam, u_[kDiam]) + "\t" + kTypes[l.Type] + "\t" + setting + "\t" +
                       minorLoss(l.Km, l.Diam);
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
      std::string text = " " + n.ID + "\t" + scaled(d.Base, u_[kDemand]);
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
      action = valveSetting(l, c.Setting);
    }
    std::string text = " LINK " + l.ID + " " + action;
    if (c.Type <= 1) {
      const Node& n = net.nodes[c.Node];
      const double factor = c.Node > net.Njuncs ? u_[kElev] : u_[kPressure];
      text +=
          " IF NODE " + n.ID + (c.Type == 0 ? " BELOW " : " ABOVE ") + aboveElevation(c.Grade, n.El, factor);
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
    const double pressureFactor = emitterPressureFactor(p_);
    line(" " + net.nodes[i].ID + "\t" + storedText(ke, emitterToUser(p_, ke), [&](double v) {
           return emitterToInternal(p_, v, pressureFactor);
         }));
  }
}

void Writer::leakage() {
  section("[LEAKAGE]");
  const Network& net = p_.net;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const Link& l = net.links[k];
    if (l.Type > 1 || (l.LeakArea == 0.0 && l.LeakExpan == 0.0))
      continue;
    // The reader multiplies these by the length factor.
    const double length = u_[kLength];
    const auto back = [length](double v) { return v * length; };
    line(" " + l.ID + "\t" + storedText(l.LeakArea, l.LeakArea / length, back) + "\t" +
         storedText(l.LeakExpan, l.LeakExpan / length, back));
  }
}

void Writer::quality() {
  section("[QUALITY]");
  const Network& net = p_.net;
  for (int i = 1; i <= net.Nnodes(); ++i) {
    if (net.nodes[i].C0 != 0.0)
      line(" " + net.nodes[i].ID + "\t" + scaled(net.nodes[i].C0, u_[kQuality]));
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
  line(" Global Bulk\t" + perDay(q.Kbulk));
  line(" Global Wall\t" + perDay(q.Kwall / wallUnits));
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
      line(" Bulk\t" + l.ID + "\t" + perDay(l.Kb));
    if (l.Kw != q.Kwall)
      line(" Wall\t" + l.ID + "\t" + perDay(l.Kw / wallUnits));
  }
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    if (net.nodes[tk.Node].Type == 2 && tk.Kb != q.Kbulk) {
      line(" Tank\t" + net.nodes[tk.Node].ID + "\t" + perDay(tk.Kb));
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
      line(" QUALITY\t" + fileToken(q.ChemName) + "\t" + fileToken(q.ChemUnits));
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
    line(" MINIMUM PRESSURE\t" + scaled(h.Pmin, u_[kPressure]));
    line(" REQUIRED PRESSURE\t" + scaled(h.Preq, u_[kPressure]));
  }
  line(" PRESSURE EXPONENT\t" + num(h.Pexp));
  line(" EMITTER EXPONENT\t" + storedText(h.Qexp, 1.0 / h.Qexp, [](double v) { return 1.0 / v; }));
  line(std::string(" BACKFLOW ALLOWED\t") + (h.EmitBackFlag ? "YES" : "NO"));
  line(" VISCOSITY\t" + relativeToWater(h.Viscos, kViscosity, 1.0e-3));
  line(" DIFFUSIVITY\t" + relativeToWater(q.Diffus, kDiffusivity, 1.0e-4));
  line(" SPECIFIC GRAVITY\t" + num(h.SpGrav));
  line(" TRIALS\t" + countText(h.MaxIter));
  line(" ACCURACY\t" + num(h.Hacc));
  line(" TOLERANCE\t" + scaled(q.Ctol, u_[kQuality]));
  line(" CHECKFREQ\t" + countText(h.CheckFreq));
  line(" MAXCHECK\t" + countText(h.MaxCheck));
  line(" DAMPLIMIT\t" + num(h.DampLimit));
  if (h.HeadErrorLimit > 0.0)
    line(" HEADERROR\t" + scaled(h.HeadErrorLimit, u_[kHead]));
  if (h.FlowChangeLimit > 0.0)
    line(" FLOWCHANGE\t" + scaled(h.FlowChangeLimit, u_[kFlow]));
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
  const bool written = files::replaceFile(
      path, files::Replacement::kRenamedOnDisk,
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
