// The data of one toolkit project: its network, options, times, quality
// settings and report settings. Arrays of network objects are 1-based (element
// 0 is an unused placeholder) so that a toolkit index addresses them directly.
// Values are held in internal units (feet, cubic feet per second, seconds);
// curve points, pattern factors, quality values and rule values stay as the
// user gave them, as the solver converts them where it uses them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "constants.h"
#include "id_index.h"
#include "report_file.h"

namespace velto::epanet {

struct Demand {
  double Base = 0.0;  // base demand (cfs)
  int Pat = 0;        // time pattern index, 0 = the default pattern
  std::string Name;   // category name
};

// The small fields of a source and of a node side by side, where padding after each made a large
// network's nodes take an eighth more memory to fill.
struct Source {
  int Type = 0;     // EN_SourceType
  int Pat = 0;      // time pattern index
  double C0 = 0.0;  // strength (user concentration units, or mass per minute)
};

struct Node {
  std::string ID;
  int Type = 0;  // EN_NodeType
  bool HasSource = false;
  bool HasCoord = false;
  double El = 0.0;        // elevation (ft); for a reservoir its head
  std::vector<Demand> D;  // demand categories (junctions)
  double Ke = 0.0;        // emitter coefficient as head loss = Ke * q^Qexp
  double C0 = 0.0;        // initial quality
  Source S;
  double X = 0.0, Y = 0.0;
  std::string Comment;
  std::string Tag;
};

// Tanks and reservoirs (a reservoir has A = 0). Tank t is node Njuncs + t.
struct Tank {
  int Node = 0;
  double A = 0.0;     // cross-section area (ft2)
  double Hmin = 0.0;  // minimum head (ft)
  double Hmax = 0.0;  // maximum head (ft)
  double H0 = 0.0;    // initial head (ft)
  // The levels above the elevation as the file or the caller gave them (ft): a head less the
  // elevation is not always the level it was made of, and a saved file writes these back.
  double Lmin = 0.0, Lmax = 0.0, L0 = 0.0;
  double Vmin = 0.0;    // volume at the minimum level (ft3)
  double Vmax = 0.0;    // volume at the maximum level (ft3)
  double V0 = 0.0;      // initial volume (ft3)
  double Kb = 0.0;      // bulk reaction coefficient (1/s), kMissing = the global one
  int Pat = 0;          // reservoir head pattern
  int Vcurve = 0;       // volume curve index
  int MixModel = 0;     // EN_MixingModel
  double V1frac = 1.0;  // mixing zone fraction of a two-compartment tank
  bool CanOverflow = false;
  // What the user gave a tank on a volume curve, which the curve overrides in the run and the
  // saved file keeps: its diameter (ft) and minimum volume (ft3).
  double GivenDiam = 0.0;
  double GivenVmin = 0.0;
};

struct Vertex {
  double X = 0.0, Y = 0.0;
};

struct Link {
  std::string ID;
  int Type = 1;            // EN_LinkType
  int N1 = 0, N2 = 0;      // start and end nodes
  int InitStatus = kOpen;  // StatusCode given in the input (beside the other ints: no padding)
  double Diam = 0.0;       // diameter (ft)
  double Len = 0.0;        // length (ft)
  double Kc = 0.0;         // roughness (pipes; Darcy-Weisbach in ft) or setting (pumps, valves)
  double Km = 0.0;         // minor loss coefficient in head-loss form (s2/ft5)
  double Kb = 0.0;         // bulk reaction coefficient (1/s), kMissing = the global one
  double Kw = 0.0;         // wall reaction coefficient, kMissing = the global one
  double R = 0.0;          // flow resistance
  double InitSetting = 0.0;
  double LeakArea = 0.0;   // leak area per 100 length units
  double LeakExpan = 0.0;  // leak area expansion per unit of head
  std::vector<Vertex> Vertices;
  std::string Comment;
  std::string Tag;
};

struct Pump {
  int Link = 0;
  int Ptype = kNoCurve;  // PumpType
  double Q0 = 0.0;       // design flow (cfs)
  double Qmax = 0.0;     // maximum flow (cfs)
  double H0 = 0.0;       // shutoff head (ft)
  double Hmax = 0.0;     // maximum head (ft)
  double R = 0.0;        // flow coefficient
  double N = 0.0;        // flow exponent
  double Power = 0.0;    // constant power, as given by the user
  int Hcurve = 0;        // head curve
  int Ecurve = 0;        // efficiency curve
  int Upat = 0;          // speed pattern
  int Epat = 0;          // energy price pattern
  double Ecost = 0.0;    // energy price per kWh
};

struct Valve {
  int Link = 0;
  int Curve = 0;  // PCV valve curve
};

struct Pattern {
  std::string ID;
  std::vector<double> F;
  std::string Comment;
};

struct Curve {
  std::string ID;
  int Type = -1;  // EN_CurveType, -1 until a use or the input gives it one
  std::vector<double> X, Y;
  std::string Comment;
};

struct Control {
  int Type = 0;  // EN_ControlType
  int Link = 0;
  int Node = 0;
  double Grade = 0.0;  // control head (ft)
  int Status = kOpen;  // StatusCode the control sets
  double Setting = kMissing;
  long Time = 0;  // seconds
  bool isEnabled = true;
};

struct Premise {
  int logop = 1;   // 1 IF, 2 AND, 3 OR
  int object = 6;  // EN_RuleObject
  int index = 0;
  int variable = 0;  // EN_RuleVariable
  int relop = 0;     // EN_RuleOperator
  int status = 0;    // EN_RuleStatus, 0 = a value
  double value = kMissing;
};

struct Action {
  int link = 0;
  int status = 0;  // EN_RuleStatus, 0 = a setting
  double setting = kMissing;
};

struct Rule {
  std::string label;
  double priority = 0.0;
  std::vector<Premise> premises;
  std::vector<Action> thenActions;
  std::vector<Action> elseActions;
  bool isEnabled = true;
};

struct Label {
  double X = 0.0, Y = 0.0;
  // The text, then the anchor node's ID, in one string: a file of a million labels kept a second,
  // mostly empty string for each.
  std::string textAndAnchor;
  std::size_t textSize = 0;
  std::string_view text() const { return std::string_view(textAndAnchor).substr(0, textSize); }
  std::string_view anchor() const { return std::string_view(textAndAnchor).substr(textSize); }
};

struct Network {
  std::vector<Node> nodes{1};
  std::vector<Link> links{1};
  std::vector<Tank> tanks{1};
  std::vector<Pump> pumps{1};
  std::vector<Valve> valves{1};
  std::vector<Pattern> patterns{1};
  std::vector<Curve> curves{1};
  std::vector<Control> controls{1};
  std::vector<Rule> rules{1};
  std::vector<Label> labels;
  int Njuncs = 0;
  // Counts changes to the junctions' demand categories (their number, bases and patterns), so
  // that a run's packed copy of them knows when to take them again.
  std::uint64_t demandRevision = 0;
  using IdIndex = epanet::IdIndex;
  IdIndex nodeIndex, linkIndex;
  // Per node and link (1-based) its place in the results of the last run, 0 for one added since;
  // empty before any run.
  std::vector<int> nodeResults, linkResults;

  int Nnodes() const { return static_cast<int>(nodes.size()) - 1; }
  int Nlinks() const { return static_cast<int>(links.size()) - 1; }
  int Ntanks() const { return static_cast<int>(tanks.size()) - 1; }
  int Npumps() const { return static_cast<int>(pumps.size()) - 1; }
  int Nvalves() const { return static_cast<int>(valves.size()) - 1; }
  int Npats() const { return static_cast<int>(patterns.size()) - 1; }
  int Ncurves() const { return static_cast<int>(curves.size()) - 1; }
  int Ncontrols() const { return static_cast<int>(controls.size()) - 1; }
  int Nrules() const { return static_cast<int>(rules.size()) - 1; }
};

// Hydraulic options (the fields the hydraulic solver reads).
struct Hydraul {
  int Flowflag = 1;     // EN_FlowUnits
  int Pressflag = 0;    // EN_PressUnits
  int Unitsflag = 0;    // 0 US, 1 SI
  int Formflag = 0;     // EN_HeadLossType
  double Hexp = 1.852;  // head loss exponent
  double Qexp = 2.0;    // emitter head loss exponent (1 / emitter exponent)
  double Pexp = 0.5;    // pressure exponent of pressure-driven demands
  double Pmin = 0.0;    // minimum pressure (ft)
  double Preq = 0.1;    // required pressure (ft)
  int DemandModel = 0;  // EN_DemandModel
  double Dmult = 1.0;
  int DefPat = 0;  // default demand pattern
  int MaxIter = 200;
  int ExtraIter = -1;  // -1 stop when unbalanced, else further trials
  double Hacc = 0.001;
  double Htol = 0.0005;
  double Qtol = 0.0001;
  double RQtol = 1.0e-7;
  double HeadErrorLimit = 0.0;
  double FlowChangeLimit = 0.0;
  int CheckFreq = 2;
  int MaxCheck = 10;
  double DampLimit = 0.0;
  double SpGrav = 1.0;
  double Viscos = kViscosity;
  bool EmitBackFlag = true;
  // Energy.
  double Epump = 75.0;  // global pump efficiency (percent)
  double Ecost = 0.0;   // global energy price
  int Epat = 0;         // global energy price pattern
  double Dcost = 0.0;   // demand charge
  // Hydraulics file named in the input.
  int HydFileMode = 0;  // 0 none, 1 use, 2 save
  std::string HydFileName;
};

struct Quality {
  int Qualflag = 0;  // EN_QualityType
  std::string ChemName;
  std::string ChemUnits;
  int TraceNode = 0;
  double Ctol = 0.01;
  double Diffus = kDiffusivity;
  double BulkOrder = 1.0;
  double WallOrder = 1.0;
  double TankOrder = 1.0;
  double Climit = 0.0;
  double Kbulk = 0.0;    // global bulk coefficient (1/s for first order)
  double Kwall = 0.0;    // global wall coefficient
  double Rfactor = 0.0;  // roughness correlation factor
};

struct Times {
  long Dur = 0;
  long Hstep = 3600;
  long Qstep = 360;
  long Pstep = 3600;
  long Pstart = 0;
  long Rstep = 3600;
  long Rstart = 0;
  long Rulestep = 360;
  long Tstart = 0;
  int Tstatflag = 0;  // EN_StatisticType
};

// Report options (the [REPORT] section and EN_setreport).
struct ReportField {
  bool Enabled = false;
  int Precision = 2;
  double Below = 1.0e10;   // report only values below this
  double Above = -1.0e10;  // report only values above this
};

struct ReportOptions {
  int PageSize = 0;
  int Statflag = 0;  // EN_StatusReport
  bool Summaryflag = true;
  bool Messageflag = true;
  bool Energyflag = false;
  int Nodeflag = 0;  // 0 none, 1 all, 2 some
  int Linkflag = 0;
  std::vector<int> nodesReported, linksReported;
  std::string File;
  std::array<ReportField, kFieldCount> Field{};
  std::vector<std::string> preserved;  // directives kept verbatim
  // Where the report stands: the current page and the lines written on it.
  int PageNum = 0;
  int LineNum = 0;
};

using ReportCallback = void (*)(void* userData, void* project, const char* line);

}  // namespace velto::epanet

namespace velto::epanet {

// The current hydraulic solution, kept by the hydraulic solver after every solved period and
// read by the water-quality solver and the hydraulics file. 1-based like the network arrays,
// internal units (ft, cfs).
struct HydraulicSolution {
  long Htime = 0;                  // time of the solution (s)
  long Hstep = -1;                 // length of the period it starts, once EN_nextH has set it
  std::vector<double> NodeDemand;  // total outflow: consumer demand, emitter and leakage flow;
                                   // for a tank or reservoir, the net flow it takes from the
                                   // network (positive while a tank fills, negative while a
                                   // reservoir or a draining tank supplies it)
  std::vector<double> NodeHead;
  std::vector<double> LinkFlow;
  std::vector<int> LinkStatus;  // StatusCode
  std::vector<double> LinkSetting;
  // Link statuses once EN_nextH has taken the rules' actions up to the next period (kept only
  // while a quality run steps along with the hydraulics).
  std::vector<int> StepEndStatus;
};

// The simulated quality at one reporting time, kept for EN_report by a quality run that saves
// its results: per node (0-based) and per link, in the user's units.
struct ReportQuality {
  long time = 0;
  std::vector<double> node;
  std::vector<double> link;
  std::vector<double> reaction;  // per link, concentration per day
};

struct HydraulicEngine;
struct MatrixLayout;
struct HydraulicsFile;
class QualitySolver;
class ReportQualityStore;

// One project: everything EN_ functions read and change.
struct Project {
  Network net;
  Hydraul hyd;
  Quality qual;
  Times times;
  HydraulicSolution hsol;
  // The hydraulic solver while it is open (EN_openH to EN_closeH).
  std::shared_ptr<HydraulicEngine> hydEngine;
  // The head equations' ordering and factor layout of the last EN_openH, reused while the
  // topology stays the same.
  std::shared_ptr<const MatrixLayout> matrixLayout;
  ReportOptions rpt;
  std::array<std::string, kTitleLines> Title;
  std::array<double, kFieldCount> Ucf{};
  std::string MapFile;
  std::string BackdropText;  // [BACKDROP] lines, kept verbatim
  std::vector<std::string> unknownOptions;

  bool Openflag = false;       // a network is loaded (EN_open or EN_init)
  bool OpenHflag = false;      // hydraulic solver open
  bool OpenQflag = false;      // quality solver open
  bool qualAlongside = false;  // it runs along with the open hydraulic run
  bool SaveHflag = false;      // hydraulic results saved
  // EN_report reads the reporting periods' hydraulics back from the hydraulics file.
  // What the quality run kept of its reporting times, when it keeps them (reportQuality).
  std::shared_ptr<ReportQualityStore> reportQualities;
  bool reportQuality = false;
  int Warnflag = 0;
  // Reporting periods of the saved results (EN_PERIODS): counted by EN_saveH and by a quality run
  // that keeps its results.
  long Nperiods = 0;
  // A quality run over saved hydraulics loaded the current hydraulic state, and no hydraulic run
  // has started since: the getters answer with that period's values.
  bool qualityHydraulics = false;
  // The hydraulic and quality times a script set while no run held them (EN_HTIME, EN_QTIME); a
  // run opened next starts from them until it is initialised.
  long idleHtime = 0;
  long idleQtime = 0;

  // Report destination: the callback replaces the report file.
  ReportCallback reportCallback = nullptr;
  void* reportUserData = nullptr;
  ReportFile reportOut;  // the open report file, when one is named
  std::string inputFile;

  // The saved hydraulic periods and the open water-quality solver (quality run state).
  std::shared_ptr<HydraulicsFile> hydFile;
  std::shared_ptr<QualitySolver> qualSolver;
};

}  // namespace velto::epanet

// The opaque handle of the public API.
struct VeltoEpanetProject {
  velto::epanet::Project project;
};
