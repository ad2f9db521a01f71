#include "hydraulic_report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "hydraulic_solver.h"
#include "report.h"
#include "velto_epanet.h"

namespace velto::epanet {

namespace {

constexpr double kTankIdleFlow = 0.001;  // cfs below which a tank counts as closed

// Writes a timed line that `format` fills in, formatted only for a report that goes somewhere:
// writeTimedLine only counts the lines of one that goes nowhere (no file, no callback), whose
// formatting was a few percent of a short run.
template <class Format>
void writeTimedLineOf(Project& p, long seconds, const Format& format) {
  char buf[256] = "";
  if (reportListened(p))
    format(buf, sizeof buf);
  writeTimedLine(p, seconds, buf);
}

int tankState(double q) {
  if (std::fabs(q) < kTankIdleFlow)
    return kClosed;
  return q > 0.0 ? kFilling : kEmptying;
}

const char* tankStateText(int s) {
  switch (s) {
    case kFilling:
      return "filling";
    case kEmptying:
      return "emptying";
    case kOverflowing:
      return "overflowing";
    default:
      return "closed";
  }
}

void writeTankStates(Project& p, HydraulicEngine& e) {
  const Network& net = p.net;
  for (int t = 1; t <= net.Ntanks(); ++t) {
    const Tank& tk = net.tanks[t];
    const int n = tk.Node;
    int s = tankState(e.NodeDemand[n]);
    if (tk.A > 0.0 && s == kFilling && tk.CanOverflow && e.TankVolume[static_cast<std::size_t>(t)] >= tk.Vmax)
      s = kOverflowing;
    int& last = e.TankStatus[static_cast<std::size_t>(t)];
    if (s == last)
      continue;
    last = s;
    writeTimedLineOf(p, e.Htime, [&](char* buf, std::size_t size) {
      if (tk.A > 0.0) {
        const double level = (e.NodeHead[n] - net.nodes[n].El) * p.Ucf[kElev];
        std::snprintf(buf, size, "Tank %s is %s at %-.2f %s", net.nodes[n].ID.c_str(), tankStateText(s),
                      level, p.hyd.Unitsflag == 1 ? "m" : "ft");
      } else {
        std::snprintf(buf, size, "Reservoir %s is %s", net.nodes[n].ID.c_str(), tankStateText(s));
      }
    });
  }
}

void writeLinkChanges(Project& p, HydraulicEngine& e) {
  const Network& net = p.net;
  for (int k = 1; k <= net.Nlinks(); ++k) {
    const int s = e.LinkStatus[k];
    const int old = e.OldStatus[k];
    if (s == old)
      continue;
    const Link& l = net.links[k];
    writeTimedLineOf(p, e.Htime, [&](char* buf, std::size_t size) {
      if (e.Htime == 0)
        std::snprintf(buf, size, "%s %s %s", linkTypeText(l.Type), l.ID.c_str(), linkStatusText(s));
      else
        std::snprintf(buf, size, "%s %s changed from %s to %s", linkTypeText(l.Type), l.ID.c_str(),
                      linkStatusText(old), linkStatusText(s));
    });
  }
}

}  // namespace

const char* linkStatusText(int status) {
  switch (status) {
    case kTempClosed:
      return "temporarily closed";
    case kXhead:
      return "closed because cannot deliver head";
    case kClosed:
      return "closed";
    case kActive:
      return "active";
    case kXflow:
      return "open but exceeds maximum flow";
    case kXfcv:
      return "open but cannot deliver flow";
    case kXpressure:
      return "open but cannot deliver pressure";
    default:
      return "open";
  }
}

const char* linkTypeText(int type) {
  switch (type) {
    case EN_CVPIPE:
      return "CV";
    case EN_PIPE:
      return "Pipe";
    case EN_PUMP:
      return "Pump";
    case EN_PRV:
      return "PRV";
    case EN_PSV:
      return "PSV";
    case EN_PBV:
      return "PBV";
    case EN_FCV:
      return "FCV";
    case EN_TCV:
      return "TCV";
    case EN_GPV:
      return "GPV";
    default:
      return "PCV";
  }
}

void writeTimedLine(Project& p, long seconds, std::string_view text) {
  if (!reportListened(p)) {
    countLine(p);
    return;
  }
  char buf[512];
  std::snprintf(buf, sizeof buf, "  %10s: %.*s", clockTime(seconds).c_str(), static_cast<int>(text.size()),
                text.data());
  writeLine(p, buf);
}

void writeAnalysisBegun(Project& p) {
  writeClockLine(p, "  Analysis begun ");
  writeLine(p, "");
}

void writeStatusHeader(Project& p) {
  if (p.rpt.Statflag == EN_NO_REPORT)
    return;
  startSection(p, kSectionMinLines);
  writeLine(p, "   ");
  writeLine(p, "  Hydraulic Status:");
  writeLine(p, "  -----------------------------------------------------------------------");
}

void writeHydraulicStatus(Project& p, HydraulicEngine& e, int iterations, double relativeError) {
  if (p.rpt.Statflag == EN_NO_REPORT) {
    e.OldStatus = e.LinkStatus;
    return;
  }
  writeTimedLineOf(p, e.Htime, [&](char* buf, std::size_t size) {
    if (relativeError <= p.hyd.Hacc)
      std::snprintf(buf, size, "Balanced after %d trials", iterations);
    else
      std::snprintf(buf, size, "Unbalanced after %d trials (flow change = %-.6f)", iterations, relativeError);
  });
  if (p.hyd.DemandModel == EN_PDA && e.DeficientNodes > 0) {
    writeLineOf(p, [&](char* buf, std::size_t size) {
      std::snprintf(buf, size, "              %d nodes had demands reduced by a total of %-.2f%%",
                    e.DeficientNodes, e.DemandReduction);
    });
  }
  writeTankStates(p, e);
  writeLinkChanges(p, e);
  e.OldStatus = e.LinkStatus;
  writeLine(p, "   ");
}

}  // namespace velto::epanet

namespace velto::epanet {

namespace {

void balanceLine(Project& p, const char* label, double value) {
  writeLineOf(p,
              [&](char* buf, std::size_t size) { std::snprintf(buf, size, "  %-18s%13.3f", label, value); });
}

}  // namespace

void writeFlowBalance(Project& p, const HydraulicEngine& e) {
  if (p.rpt.Statflag == EN_NO_REPORT)
    return;
  const FlowBalance& b = e.balance;
  const double seconds = e.balanceTime > 0 ? static_cast<double>(e.balanceTime) : 1.0;
  const double f = p.Ucf[kFlow] / seconds;
  // Tanks that filled count as outflow, tanks that drained as inflow.
  const double inflow = b.totalInflow - std::min(b.storageDemand, 0.0);
  const double outflow = b.totalOutflow + std::max(b.storageDemand, 0.0);
  writeLine(p, std::string("  Hydraulic Flow Balance (") + flowUnitsLabel(p.hyd.Flowflag) + ")");
  writeLine(p, "  ================================");
  balanceLine(p, "Total Inflow:", b.totalInflow * f);
  balanceLine(p, "Consumer Demand:", b.consumerDemand * f);
  balanceLine(p, "Demand Deficit:", b.deficitDemand * f);
  balanceLine(p, "Emitter Flow:", b.emitterDemand * f);
  balanceLine(p, "Leakage Flow:", b.leakageDemand * f);
  balanceLine(p, "Total Outflow:", b.totalOutflow * f);
  balanceLine(p, "Storage Flow:", b.storageDemand * f);
  balanceLine(p, "Flow Ratio:", inflow > 0.0 ? outflow / inflow : 1.0);
  writeLine(p, "  ================================");
  writeLine(p, "");
}

}  // namespace velto::epanet
