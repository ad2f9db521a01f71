#include "results_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "error_codes.h"
#include "hydraulic_engine.h"
#include "hydraulic_results.h"
#include "hydraulics_file.h"
#include "quality.h"
#include "report.h"
#include "velto_epanet.h"

namespace velto::epanet {

namespace {

// The reported results of one reporting period, in the user's units.
struct ReportPeriod {
  long time = 0;
  std::vector<double> nodeValues;  // per node (0-based): elevation, demand, head, pressure,
                                   // quality
  std::vector<double> linkValues;  // per link (0-based): length, diameter, flow, velocity,
                                   // headloss, state, setting, reaction, friction factor
};

// Values recorded per object, in the order of the fields' columns.
constexpr int kNodeFields[] = {kElev, kDemand, kHead, kPressure, kQuality};
constexpr int kLinkFields[] = {kLength, kDiam,    kFlow,      kVelocity, kHeadloss,
                               kStatus, kSetting, kReactRate, kFriction};
constexpr int kNodeColumns = 5;
constexpr int kQualitySlot = 4;
// Head loss per 1000 length units for pipes; state as a StatusCode.
enum LinkSlot {
  kLengthSlot,
  kDiamSlot,
  kFlowSlot,
  kVelocitySlot,
  kHeadlossSlot,
  kStateSlot,
  kSettingSlot,
  kReactionSlot,
  kFrictionSlot,
  kLinkColumns
};
constexpr double kGravity = 32.2;  // ft/s2

std::string format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

// A value in its column: fixed decimals, or an exponent for a value too large to read so.
std::string fixed(double value, int width, int precision) {
  char buffer[64];
  const char* pattern = std::fabs(value) >= 1.0e6 ? "%*.*e" : "%*.*f";
  std::snprintf(buffer, sizeof buffer, pattern, width, precision, value);
  return buffer;
}

std::string padded(const std::string& text, int width) {
  return text.size() >= static_cast<std::size_t>(width) ? text : text + std::string(width - text.size(), ' ');
}

std::string column(const std::string& text) {
  return text.size() >= 10 ? " " + text : std::string(10 - text.size(), ' ') + text;
}

std::string clock(long seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", seconds / 3600, (seconds % 3600) / 60,
                seconds % 60);
  return buffer;
}

bool isUs(const Project& p) {
  return p.hyd.Unitsflag == 0;
}

struct ColumnHead {
  std::string name, units;
  int field;
  int slot;  // index of the value among the recorded ones
};

// The enabled columns among the candidates, each with its recorded slot.
std::vector<ColumnHead> enabled(const Project& p, const std::vector<ColumnHead>& all, const int* fields,
                                int n) {
  std::vector<ColumnHead> cols;
  for (ColumnHead c : all) {
    if (!p.rpt.Field[static_cast<std::size_t>(c.field)].Enabled)
      continue;
    for (int i = 0; i < n; ++i)
      if (fields[i] == c.field)
        c.slot = i;
    cols.push_back(c);
  }
  return cols;
}

std::vector<ColumnHead> nodeColumns(const Project& p) {
  std::vector<ColumnHead> cols = {
      {"Elevation", fieldUnits(p, kElev), kElev, 0},
      {"Demand", fieldUnits(p, kDemand), kDemand, 0},
      {"Head", fieldUnits(p, kHead), kHead, 0},
      {"Pressure", fieldUnits(p, kPressure), kPressure, 0},
  };
  const int q = p.qual.Qualflag;
  if (q == EN_CHEM)
    cols.push_back({p.qual.ChemName, p.qual.ChemUnits, kQuality, 0});
  else if (q == EN_AGE)
    cols.push_back({"AGE", "hrs", kQuality, 0});
  else if (q == EN_TRACE)
    cols.push_back({"% from", p.net.nodes[static_cast<std::size_t>(p.qual.TraceNode)].ID, kQuality, 0});
  return enabled(p, cols, kNodeFields, kNodeColumns);
}

std::vector<ColumnHead> linkColumns(const Project& p) {
  const std::string reactionUnits = p.qual.Qualflag == EN_CHEM ? p.qual.ChemUnits + "/day" : "";
  const std::vector<ColumnHead> cols = {{"Length", fieldUnits(p, kLength), kLength, 0},
                                        {"Diameter", fieldUnits(p, kDiam), kDiam, 0},
                                        {"Flow", fieldUnits(p, kFlow), kFlow, 0},
                                        {"Velocity", fieldUnits(p, kVelocity), kVelocity, 0},
                                        {"Headloss", fieldUnits(p, kHeadloss), kHeadloss, 0},
                                        {"State", "", kStatus, 0},
                                        {"Setting", "", kSetting, 0},
                                        {"Reaction", reactionUnits, kReactRate, 0},
                                        {"F-Factor", "", kFriction, 0}};
  return enabled(p, cols, kLinkFields, kLinkColumns);
}

// A table's opening lines; a table that goes on over a page break repeats them, its title
// marked as continued.
struct TableHead {
  std::string title;
  const char* object;
  std::vector<ColumnHead> cols;
};

void writeTableHead(Project& p, const TableHead& head, bool continued) {
  const std::string rule = "  " + std::string(16 + 10 * head.cols.size(), '-');
  std::string names = "  " + std::string(15, ' ');
  std::string units = "  " + padded(head.object, 15);
  for (const ColumnHead& c : head.cols) {
    names += column(c.name);
    units += column(c.units);
  }
  writeLine(p, "   ");
  writeLine(p, "  " + head.title + (continued ? " (continued)" : ""));
  writeLine(p, rule);
  writeLine(p, names);
  writeLine(p, units);
  writeLine(p, rule);
}

// One row of a table: on a full page it goes to the next one, under the table's head again.
void writeRow(Project& p, const TableHead& head, const std::string& row) {
  if (pageFull(p)) {
    startPage(p);
    writeTableHead(p, head, true);
  }
  writeLine(p, row);
}

const char* stateText(int status) {
  switch (status) {
    case kXhead:
    case kTempClosed:
    case kClosed:
      return "closed";
    case kActive:
      return "active";
    default:
      return "open";
  }
}

std::string cell(const Project& p, const ColumnHead& c, double value) {
  if (c.field == kStatus)
    return column(stateText(static_cast<int>(value)));
  return fixed(value, 10, p.rpt.Field[static_cast<std::size_t>(c.field)].Precision);
}

const char* nodeSuffix(const Project& p, int index) {
  if (index <= p.net.Njuncs)
    return "";
  const Tank& tank = p.net.tanks[static_cast<std::size_t>(index - p.net.Njuncs)];
  return tank.A == 0.0 ? "  Reservoir" : "  Tank";
}

const char* linkSuffix(int type) {
  switch (type) {
    case EN_PUMP:
      return "  Pump";
    case EN_PRV:
      return "  PRV";
    case EN_PSV:
      return "  PSV";
    case EN_PBV:
      return "  PBV";
    case EN_FCV:
      return "  FCV";
    case EN_TCV:
      return "  TCV";
    case EN_GPV:
      return "  GPV";
    case EN_PCV:
      return "  PCV";
    default:
      return "";
  }
}

// A row is left out when one of its values is outside its field's limits, whether the field has a
// column or not. As in the reference, a limit on the length filters nothing.
bool passes(const Project& p, const int* fields, int n, const double* values) {
  for (int i = 0; i < n; ++i) {
    if (fields[i] == kLength)
      continue;
    const ReportField& f = p.rpt.Field[static_cast<std::size_t>(fields[i])];
    if (values[i] > f.Below || values[i] < f.Above)
      return false;
  }
  return true;
}

bool reported(const std::vector<int>& chosen, int flag, int index) {
  if (flag == 1)
    return true;
  for (int i : chosen)
    if (i == index)
      return true;
  return false;
}

// A table's title: the period's time, or the statistic that stands for every period. A
// steady-state run's one period is named by no time, as in the reference.
std::string tableTitle(const Project& p, const char* object, long time) {
  switch (p.times.Tstatflag) {
    case EN_AVERAGE:
      return std::string("AVERAGE ") + object + " Results:";
    case EN_MINIMUM:
      return std::string("MINIMUM ") + object + " Results:";
    case EN_MAXIMUM:
      return std::string("MAXIMUM ") + object + " Results:";
    case EN_RANGE:
      return std::string("DIFFERENTIAL ") + object + " Results:";
    default:
      if (p.times.Dur == 0)
        return std::string(object) + " Results:";
      return std::string(object) + " Results at " + clock(time) + " hrs:";
  }
}

void writeNodeTable(Project& p, const ReportPeriod& period) {
  const TableHead head{tableTitle(p, "Node", period.time), "Node", nodeColumns(p)};
  const std::vector<ColumnHead>& cols = head.cols;
  startSection(p, kSectionMinLines);
  writeTableHead(p, head, false);
  for (int i = 1; i <= p.net.Nnodes(); ++i) {
    if (!reported(p.rpt.nodesReported, p.rpt.Nodeflag, i))
      continue;
    const double* values = &period.nodeValues[static_cast<std::size_t>((i - 1) * kNodeColumns)];
    if (!passes(p, kNodeFields, kNodeColumns, values))
      continue;
    std::string row = "  " + padded(p.net.nodes[static_cast<std::size_t>(i)].ID, 15);
    for (const ColumnHead& c : cols)
      row += cell(p, c, values[c.slot]);
    writeRow(p, head, row + nodeSuffix(p, i));
  }
  writeLine(p, "   ");
}

void writeLinkTable(Project& p, const ReportPeriod& period) {
  const TableHead head{tableTitle(p, "Link", period.time), "Link", linkColumns(p)};
  const std::vector<ColumnHead>& cols = head.cols;
  startSection(p, kSectionMinLines);
  writeTableHead(p, head, false);
  for (int k = 1; k <= p.net.Nlinks(); ++k) {
    if (!reported(p.rpt.linksReported, p.rpt.Linkflag, k))
      continue;
    const double* values = &period.linkValues[static_cast<std::size_t>((k - 1) * kLinkColumns)];
    if (!passes(p, kLinkFields, kLinkColumns, values))
      continue;
    const Link& link = p.net.links[static_cast<std::size_t>(k)];
    std::string row = "  " + padded(link.ID, 15);
    for (const ColumnHead& c : cols)
      row += cell(p, c, values[c.slot]);
    writeRow(p, head, row + linkSuffix(static_cast<int>(link.Type)));
  }
  writeLine(p, "   ");
}

void writeEnergy(Project& p) {
  const HydraulicEngine* e = p.hydEngine.get();
  const double hours = p.times.Dur == 0 ? 1.0 : static_cast<double>(p.times.Dur) / 3600.0;
  // kW per cfs times hours to kWh per million gallons or per cubic metre.
  const double perVolume = isUs(p) ? 1.0e6 / (3600.0 * 7.480519) : 1.0 / (3600.0 * 0.0283168466);
  const std::string rule = "  ----------------------------------------------------------------";
  writeLine(p, "   ");
  startSection(p, kSectionMinLines);
  writeLine(p, "   ");
  writeLine(p, "  Energy Usage:");
  writeLine(p, rule);
  writeLine(p, "             Usage   Avg.     Kw-hr      Avg.      Peak      Cost");
  writeLine(p, std::string("  Pump      Factor Effic.     ") + (isUs(p) ? "/Mgal" : "  /m3") +
                   "        Kw        Kw      /day");
  writeLine(p, rule);
  double total = 0.0;
  for (int j = 1; j <= p.net.Npumps(); ++j) {
    const PumpEnergy& en = e->energy[static_cast<std::size_t>(j)];
    const double on = en.TimeOnLine;
    const double cost = en.TotalCost * 24.0 / hours;
    total += cost;
    char row[160];
    const Link& link = p.net.links[static_cast<std::size_t>(p.net.pumps[static_cast<std::size_t>(j)].Link)];
    std::snprintf(row, sizeof row, "  %-8s%8.2f%7.2f%10.2f%10.2f%10.2f%10.2f", link.ID.c_str(),
                  on / hours * 100.0, on > 0.0 ? en.Efficiency / on * 100.0 : 0.0,
                  on > 0.0 ? en.KwHrsPerVol / on * perVolume : 0.0, on > 0.0 ? en.KwHrs / on : 0.0,
                  en.MaxKwatts, cost);
    writeLine(p, row);
  }
  writeLine(p, rule);
  const double demandCharge = e->Emax * p.hyd.Dcost;
  writeLine(p, std::string(41, ' ') + "Demand Charge:" + format("%10.2f", demandCharge));
  writeLine(p, std::string(41, ' ') + "Total Cost:   " + format("%10.2f", total + demandCharge));
  writeLine(p, "   ");
}

bool isReportTime(const Times& tm, long time) {
  return time >= tm.Rstart && tm.Rstep > 0 && (time - tm.Rstart) % tm.Rstep == 0;
}

EN_Project handleOf(Project& p) {
  return reinterpret_cast<EN_Project>(reinterpret_cast<VeltoEpanetProject*>(&p));
}

// Darcy-Weisbach friction factor of a pipe from its head loss per length and its velocity.
double frictionFactor(const Project& p, const Link& link, const double* v) {
  const double velocity = v[kVelocitySlot] / p.Ucf[kVelocity];
  // A pipe whose flow is at most 1e-6 cfs has none, as in the reference: its solver's flow
  // tolerance has nothing to do with it, a pipe of 0.0005 gpm has its factor.
  if (link.Type > EN_PIPE || std::fabs(v[kFlowSlot] / p.Ucf[kFlow]) <= kTiny || velocity <= 0.0)
    return 0.0;
  const double slope = v[kHeadlossSlot] / 1000.0;  // head loss per length unit
  return slope * 2.0 * kGravity * link.Diam / (velocity * velocity);
}

void recordLink(Project& p, const SolutionView& s, int k, double* v) {
  EN_Project ph = handleOf(p);
  EN_getlinkvalue(ph, k, EN_LENGTH, &v[kLengthSlot]);
  EN_getlinkvalue(ph, k, EN_DIAMETER, &v[kDiamSlot]);
  solutionLinkResult(p, s, k, EN_FLOW, v[kFlowSlot]);
  solutionLinkResult(p, s, k, EN_VELOCITY, v[kVelocitySlot]);
  solutionLinkResult(p, s, k, EN_HEADLOSS, v[kHeadlossSlot]);
  if (!solutionLinkResult(p, s, k, EN_SETTING, v[kSettingSlot]))
    EN_getlinkvalue(ph, k, EN_SETTING, &v[kSettingSlot]);  // a pipe's roughness
  const Link& link = p.net.links[static_cast<std::size_t>(k)];
  // Pipes report their head loss per 1000 length units; pumps and valves the whole loss.
  if (link.Type <= EN_PIPE && link.Len > 0.0)
    v[kHeadlossSlot] = std::fabs(v[kHeadlossSlot]) / (link.Len * p.Ucf[kLength]) * 1000.0;
  v[kStateSlot] = s.status[k];
  v[kReactionSlot] = 0.0;  // known only after a quality run
  v[kFrictionSlot] = frictionFactor(p, link, v);
}

// A reporting period's values from its hydraulics, with the quality a saving quality run kept.
ReportPeriod reportPeriodOf(Project& p, const HydraulicPeriod& h, const ReportQuality* quality) {
  EN_Project ph = handleOf(p);
  const SolutionView s{h.head.data(), h.demand.data(), h.flow.data(), h.setting.data(), h.status.data()};
  ReportPeriod period;
  period.time = h.time;
  const int nodes = p.net.Nnodes();
  const int links = p.net.Nlinks();
  period.nodeValues.assign(static_cast<std::size_t>(nodes * kNodeColumns), 0.0);
  period.linkValues.assign(static_cast<std::size_t>(links * kLinkColumns), 0.0);
  for (int i = 1; i <= nodes; ++i) {
    double* v = &period.nodeValues[static_cast<std::size_t>((i - 1) * kNodeColumns)];
    EN_getnodevalue(ph, i, EN_ELEVATION, &v[0]);
    solutionNodeResult(p, s, i, EN_DEMAND, v[1]);
    solutionNodeResult(p, s, i, EN_HEAD, v[2]);
    solutionNodeResult(p, s, i, EN_PRESSURE, v[3]);
    // Without a saved quality run the quality column shows the initial quality.
    if (quality != nullptr && static_cast<int>(quality->node.size()) >= i)
      v[kQualitySlot] = quality->node[static_cast<std::size_t>(i - 1)];
    else
      EN_getnodevalue(ph, i, EN_INITQUAL, &v[kQualitySlot]);
  }
  for (int k = 1; k <= links; ++k) {
    double* v = &period.linkValues[static_cast<std::size_t>((k - 1) * kLinkColumns)];
    recordLink(p, s, k, v);
    if (quality != nullptr && static_cast<int>(quality->reaction.size()) >= k)
      v[kReactionSlot] = quality->reaction[static_cast<std::size_t>(k - 1)];
  }
  return period;
}

// Each reporting period of the saved hydraulics, read back from their file one at a time (its
// read position is left where it was, for a quality run that reads it), with the quality a saving
// quality run kept at its time: a long run's periods of a large network are never all held at
// once. False when the kept quality could not be read back.
template <typename Use>
bool forEachReportPeriod(Project& p, Use use) {
  if (!hasHydraulicsFile(p))
    return true;
  // A file in memory has no shared read position; a stream's is put back.
  std::FILE* f = p.hydFile->stream;
  const long position = f != nullptr ? std::ftell(f) : 0;
  HydraulicsFileReader reader;
  std::optional<ReportQualityStore::Reader> kept;
  if (reader.open(p) == 0) {
    if (p.reportQualities != nullptr)
      kept.emplace(*p.reportQualities);
    const ReportQuality* quality = kept ? kept->next() : nullptr;
    HydraulicPeriod h;
    long last = -1;
    while (reader.next(h)) {
      if (!isReportTime(p.times, h.time) || h.time == last)
        continue;
      last = h.time;
      // Both in time order.
      while (quality != nullptr && quality->time < h.time)
        quality = kept->next();
      use(reportPeriodOf(p, h, quality != nullptr && quality->time == h.time ? quality : nullptr));
    }
  }
  if (f != nullptr)
    std::fseek(f, position, SEEK_SET);
  return kept ? !kept->failed() : true;
}

// The statistic of every reporting period's values that a statistic report writes in place of
// the periods' tables. Elevations, lengths and diameters are written as they are; a link's flow
// counts by its size, and its state as closed (0) or open (1).
class PeriodStatistic {
public:
  explicit PeriodStatistic(int kind) : kind_(kind) {}

  void add(const ReportPeriod& period) {
    accumulate(period.nodeValues, nodes_, kNodeColumns, nullptr);
    accumulate(period.linkValues, links_, kLinkColumns, &linkValue);
    ++periods_;
  }

  bool empty() const { return periods_ == 0; }

  // The statistic as one period, its states back as the status a table writes.
  ReportPeriod result() const {
    ReportPeriod out;
    out.nodeValues = resultOf(nodes_, kNodeColumns, kNodeFixed);
    out.linkValues = resultOf(links_, kLinkColumns, kLinkFixed);
    for (std::size_t at = kStateSlot; at < out.linkValues.size(); at += kLinkColumns)
      out.linkValues[at] = static_cast<double>(out.linkValues[at] >= 0.5 ? kOpen : kClosed);
    return out;
  }

private:
  struct Values {
    std::vector<double> first, sum, min, max;
  };

  static constexpr bool kNodeFixed[kNodeColumns] = {true, false, false, false, false};
  static constexpr bool kLinkFixed[kLinkColumns] = {true,  true,  false, false, false,
                                                    false, false, false, false};

  static double linkValue(int slot, double value) {
    if (slot == kFlowSlot)
      return std::fabs(value);
    if (slot == kStateSlot)
      return value <= static_cast<double>(kClosed) ? 0.0 : 1.0;
    return value;
  }

  void accumulate(const std::vector<double>& values, Values& into, int columns,
                  double (*cast)(int, double)) const {
    std::vector<double> v = values;
    if (cast != nullptr)
      for (std::size_t at = 0; at < v.size(); ++at)
        v[at] = cast(static_cast<int>(at % static_cast<std::size_t>(columns)), v[at]);
    if (periods_ == 0) {
      into = {v, v, v, v};
      return;
    }
    for (std::size_t at = 0; at < v.size(); ++at) {
      into.sum[at] += v[at];
      into.min[at] = std::min(into.min[at], v[at]);
      into.max[at] = std::max(into.max[at], v[at]);
    }
  }

  std::vector<double> resultOf(const Values& values, int columns, const bool* fixed) const {
    std::vector<double> out(values.first.size());
    for (std::size_t at = 0; at < out.size(); ++at) {
      if (fixed[at % static_cast<std::size_t>(columns)])
        out[at] = values.first[at];
      else if (kind_ == EN_AVERAGE)
        out[at] = values.sum[at] / static_cast<double>(periods_);
      else if (kind_ == EN_MINIMUM)
        out[at] = values.min[at];
      else if (kind_ == EN_MAXIMUM)
        out[at] = values.max[at];
      else
        out[at] = values.max[at] - values.min[at];
    }
    return out;
  }

  int kind_;
  long periods_ = 0;
  Values nodes_, links_;
};

}  // namespace

ReportQualityStore::ReportQualityStore(int nodes, int links, bool rates)
    : nodes_(nodes), links_(links), rates_(rates ? links : 0) {}

std::size_t ReportQualityStore::recordSize() const {
  return 8 * (1 + static_cast<std::size_t>(nodes_) + static_cast<std::size_t>(links_) +
              static_cast<std::size_t>(rates_));
}

// Packs the record filled last (its time, then its node values, its link values and its links'
// reaction rates if it keeps them, 8 bytes each) after those kept before.
bool ReportQualityStore::keepLatest() {
  packed_.resize(recordSize());
  unsigned char* out = packed_.data();
  const auto time = static_cast<std::int64_t>(latest_.time);
  std::memcpy(out, &time, sizeof time);
  out += sizeof time;
  latest_.node.resize(static_cast<std::size_t>(nodes_), 0.0);
  latest_.link.resize(static_cast<std::size_t>(links_), 0.0);
  latest_.reaction.resize(static_cast<std::size_t>(rates_), 0.0);
  std::memcpy(out, latest_.node.data(), latest_.node.size() * sizeof(double));
  out += latest_.node.size() * sizeof(double);
  std::memcpy(out, latest_.link.data(), latest_.link.size() * sizeof(double));
  out += latest_.link.size() * sizeof(double);
  if (!latest_.reaction.empty())
    std::memcpy(out, latest_.reaction.data(), latest_.reaction.size() * sizeof(double));
  if (!bytes.append(packed_.data(), packed_.size()))
    return false;
  ++kept_;
  return true;
}

ReportQuality* ReportQualityStore::record(long time) {
  if (failed_)
    return nullptr;
  if (hasLatest_ && latest_.time != time && !keepLatest()) {
    failed_ = true;
    return nullptr;
  }
  hasLatest_ = true;
  latest_.time = time;
  return &latest_;
}

const ReportQuality* ReportQualityStore::Reader::next() {
  if (read_ < store_.kept_) {
    const unsigned char* in = kept_.next(store_.recordSize());
    if (in == nullptr) {
      failed_ = true;
      return nullptr;
    }
    ++read_;
    std::int64_t time = 0;
    std::memcpy(&time, in, sizeof time);
    in += sizeof time;
    record_.time = static_cast<long>(time);
    record_.node.resize(static_cast<std::size_t>(store_.nodes_));
    record_.link.resize(static_cast<std::size_t>(store_.links_));
    record_.reaction.resize(static_cast<std::size_t>(store_.rates_));
    std::memcpy(record_.node.data(), in, record_.node.size() * sizeof(double));
    in += record_.node.size() * sizeof(double);
    std::memcpy(record_.link.data(), in, record_.link.size() * sizeof(double));
    in += record_.link.size() * sizeof(double);
    if (!record_.reaction.empty())
      std::memcpy(record_.reaction.data(), in, record_.reaction.size() * sizeof(double));
    return &record_;
  }
  if (store_.hasLatest_ && !latestRead_) {
    latestRead_ = true;
    return &store_.latest_;
  }
  return nullptr;
}

namespace {
std::shared_ptr<ReportQualityStore> newReportQualityStore(const Project& p) {
  return std::make_shared<ReportQualityStore>(p.net.Nnodes(), p.net.Nlinks(), p.qual.Qualflag == EN_CHEM);
}
}  // namespace

void startReportQuality(Project& p, bool save) {
  p.reportQuality = save;
  p.reportQualities.reset();
  if (save) {
    p.reportQualities = newReportQualityStore(p);
    return;
  }
  // A quality run that keeps nothing replaces the saved results: there is nothing to report.
  p.SaveHflag = false;
}

int recordReportQuality(Project& p, long time) {
  if (!p.reportQuality || !isReportTime(p.times, time))
    return 0;
  // A new hydraulic run stepping along with the quality run started after it leaves none.
  if (p.reportQualities == nullptr)
    p.reportQualities = newReportQualityStore(p);
  ReportQuality* q = p.reportQualities->record(time);
  if (q == nullptr)
    return kErrSaveResults;
  p.Nperiods = p.times.Tstatflag == EN_SERIES ? p.Nperiods + 1 : 1;
  EN_Project ph = handleOf(p);
  q->node.assign(static_cast<std::size_t>(p.net.Nnodes()), 0.0);
  q->link.assign(static_cast<std::size_t>(p.net.Nlinks()), 0.0);
  for (int i = 1; i <= p.net.Nnodes(); ++i)
    EN_getnodevalue(ph, i, EN_QUALITY, &q->node[static_cast<std::size_t>(i - 1)]);
  if (p.net.Nlinks() > 0)
    EN_getlinkvalues(ph, EN_LINKQUAL, q->link.data());
  q->reaction.clear();
  if (p.qual.Qualflag == EN_CHEM)
    for (int k = 1; k <= p.net.Nlinks(); ++k)
      q->reaction.push_back(linkReactionRateResult(p, k));
  return 0;
}

int writeResultsReport(Project& p) {
  if (p.reportQualities != nullptr && p.reportQualities->failed())
    return kErrNoResultsSaved;
  const bool energy = p.rpt.Energyflag && p.hydEngine != nullptr && p.net.Npumps() > 0;
  const bool wanted = p.rpt.Nodeflag != 0 || p.rpt.Linkflag != 0;
  // The report opens with a blank line when it has anything to write.
  bool opened = false;
  const auto open = [&p, &opened] {
    if (!opened)
      writeLine(p, "");
    opened = true;
  };
  if (energy) {
    open();
    writeEnergy(p);
  }
  if (!wanted)
    return 0;
  const auto writeTables = [&](const ReportPeriod& period) {
    open();
    if (p.rpt.Nodeflag != 0)
      writeNodeTable(p, period);
    if (p.rpt.Linkflag != 0)
      writeLinkTable(p, period);
  };
  if (p.times.Tstatflag == EN_SERIES)
    return forEachReportPeriod(p, writeTables) ? 0 : kErrNoResultsSaved;
  // A statistic writes one node table and one link table for the whole run.
  PeriodStatistic statistic(p.times.Tstatflag);
  if (!forEachReportPeriod(p, [&statistic](const ReportPeriod& period) { statistic.add(period); }))
    return kErrNoResultsSaved;
  if (!statistic.empty())
    writeTables(statistic.result());
  return 0;
}

long reportPeriodCount(const Times& tm) {
  // A steady-state run reports its one period wherever the reports would start.
  if (tm.Dur == 0)
    return 1;
  if (tm.Rstep <= 0 || tm.Dur < tm.Rstart)
    return 0;
  // A statistic (average, minimum, maximum, range) is one period of output.
  return tm.Tstatflag == EN_SERIES ? (tm.Dur - tm.Rstart) / tm.Rstep + 1 : 1;
}

}  // namespace velto::epanet
