// Symbology ranges: the stored network quantities, recomputed after every marked change, and the
// ranges of the quantities that the map views select, taken from the results on demand.

#include <velto/app/hydraulic_data.h>
#include <velto/app/water_quality_metric.h>

#include <cmath>
#include <optional>

namespace velto::app {

using namespace velto::model;
using namespace velto::simulation;

namespace {

// A range formed value by value: non-finite values are skipped, the first finite one sets both
// ends; a range that met no finite value leaves the ends as they were.
struct Range {
  double minimum = 0.0;
  double maximum = 0.0;
  bool found = false;

  void add(double value) {
    if (!std::isfinite(value)) {
      return;
    }
    // The flag, not the starting zeros, decides whether ends exist; otherwise values of 12, 7 and
    // 30 would give 0 to 30 instead of 7 to 30.
    if (!found) {
      minimum = maximum = value;
      found = true;
    } else if (value < minimum) {
      minimum = value;
    } else if (value > maximum) {
      maximum = value;
    }
  }
};

// Serves both junctions and demand points. A record with no demands sums to 0, and that 0 still
// enters the range as a value.
template <class Record>
double demandSum(const Record& record) {
  double sum = 0.0;
  for (const auto& demand : record.demands) {
    sum += demand.base_demand_m3_per_h;
  }
  return sum;
}

// The node values of one quantity of one hydraulic step (selector 3 to 8).
Range nodeResultRange(const HydraulicSimulationResult& result, VisualNode selector) {
  Range range;
  for (const auto& j : result.junctions) {
    switch (selector) {
      case VisualNode::TotalDemand:
        range.add(j.total_demand_m3_per_h);
        break;
      case VisualNode::DemandDeficit:
        range.add(j.demand_deficit_m3_per_h);
        break;
      case VisualNode::EmitterFlow:
        range.add(j.emitter_flow_m3_per_h);
        break;
      case VisualNode::Leakage:
        range.add(j.leakage_flow_m3_per_h);
        break;
      case VisualNode::Head:
        range.add(j.head_m);
        break;
      // Pressure has no case of its own and arrives here, so a selector that is not a hydraulic
      // node result must be kept out by the caller.
      default:
        range.add(j.pressure_m);
        break;
    }
  }
  // Reservoirs and tanks contribute to three quantities only, with their net demand taken as total
  // demand. Deficit, emitter flow and leakage range over junctions alone.
  const auto storage = [&](const auto& list) {
    for (const auto& node : list) {
      if (selector == VisualNode::TotalDemand) {
        range.add(node.net_demand_m3_per_h);
      } else if (selector == VisualNode::Head) {
        range.add(node.head_m);
      } else if (selector == VisualNode::Pressure) {
        range.add(node.pressure_m);
      }
    }
  };
  storage(result.reservoirs);
  storage(result.tanks);
  return range;
}

// Expects one of flow, velocity, head loss or leakage; anything else would be read as leakage for
// pipes. Values keep their sign, so flows of -5 and 20 give a range of -5 to 20.
Range linkResultRange(const HydraulicSimulationResult& result, VisualLink selector) {
  Range range;
  for (const auto& p : result.pipes) {
    range.add(selector == VisualLink::FlowRate   ? p.flow_m3_per_h
              : selector == VisualLink::Velocity ? p.velocity_m_per_s
              : selector == VisualLink::HeadLoss ? p.head_loss_m
                                                 : p.leakage_flow_m3_per_h);
  }
  // Pumps take part in flow and velocity only, valves in head loss as well, and leakage comes from
  // pipes alone.
  if (selector == VisualLink::FlowRate || selector == VisualLink::Velocity) {
    for (const auto& p : result.pumps) {
      range.add(selector == VisualLink::FlowRate ? p.flow_m3_per_h : p.velocity_m_per_s);
    }
  }
  if (selector != VisualLink::Leakage) {
    for (const auto& v : result.valves) {
      range.add(selector == VisualLink::FlowRate   ? v.flow_m3_per_h
                : selector == VisualLink::Velocity ? v.velocity_m_per_s
                                                   : v.head_loss_m);
    }
  }
  return range;
}

// Depends on the order of the enumerators: one added between these two would be treated as a
// hydraulic result and fall into the pressure branch of nodeResultRange.
bool isNodeResultSelector(VisualNode selector) {
  return selector >= VisualNode::TotalDemand && selector <= VisualNode::Pressure;
}

}  // namespace

// Rebuilding is put off until the values are first read after a change, so several edits in a row
// cost one pass over the network.
const HydraulicData::SymbologyValues& HydraulicData::symbology() const {
  if (symbologyStale_) {
    const_cast<HydraulicData*>(this)->rebuildSymbologyMinMaxValues();
  }
  return symbology_;
}

// Brings the values up to date before handing them out for writing. With the stale flag still set,
// the next read would rebuild and wipe what was written.
HydraulicData::SymbologyValues& HydraulicData::symbologyForWriting() {
  symbology();
  return symbology_;
}

void HydraulicData::rebuildSymbologyMinMaxValues() {
  symbologyStale_ = false;
  // Zeroing first means that a quantity without any finite value reads as 0 to 0 rather than
  // keeping the range of an earlier network.
  symbology_.fill(0.0);
  // Each quantity owns two neighbouring slots, minimum then maximum: a quantity numbered 3 uses
  // slots 6 and 7.
  const auto store = [this](SymbologyQuantity quantity, const Range& range) {
    if (range.found) {
      symbology_[2 * int(quantity)] = range.minimum;
      symbology_[2 * int(quantity) + 1] = range.maximum;
    }
  };
  const NetworkHydraulic& network = networkHydraulic_;
  Range elevation;
  Range baseDemand;
  for (const auto& j : network.nodes_junctions) {
    elevation.add(velto::model::effectiveElevationM(j));
    baseDemand.add(demandSum(j));
  }
  for (const auto& r : network.nodes_reservoirs) {
    elevation.add(velto::model::effectiveElevationM(r));
  }
  for (const auto& t : network.nodes_tanks) {
    elevation.add(velto::model::effectiveElevationM(t));
  }
  // A demand point enters as a value of its own; its demand is not added to that of a junction.
  for (const auto& point : network.demand_points) {
    baseDemand.add(demandSum(point));
  }
  Range diameter;
  Range length;
  Range hw;
  Range dw;
  Range cm;
  for (const auto& p : network.links_pipes) {
    diameter.add(p.diameter_mm);
    // A measured length takes precedence over the calculated one.
    length.add(p.length_measured_m.value_or(p.length_calculated_m));
    // All three roughness ranges are formed whatever the current formula, and symbologyRanges
    // picks one of them later.
    hw.add(p.roughness_hazen_williams);
    dw.add(p.roughness_darcy_weisbach_mm);
    cm.add(p.roughness_chezy_manning);
  }
  for (const auto& v : network.links_valves) {
    diameter.add(v.diameter_mm);
  }
  store(SymbologyQuantity::NodeElevationM, elevation);
  store(SymbologyQuantity::NodeBaseDemandM3PerH, baseDemand);
  store(SymbologyQuantity::LinkDiameterMm, diameter);
  store(SymbologyQuantity::LinkLengthM, length);
  store(SymbologyQuantity::LinkRoughnessHw, hw);
  store(SymbologyQuantity::LinkRoughnessDwMm, dw);
  store(SymbologyQuantity::LinkRoughnessCm, cm);
  // The heat map shares the node pairs (all but elevation are 0 here).
  const std::pair<SymbologyQuantity, SymbologyQuantity> copies[] = {
      {SymbologyQuantity::NodeElevationM, SymbologyQuantity::HeatmapElevationM},
      {SymbologyQuantity::NodeTotalDemandM3PerH, SymbologyQuantity::HeatmapTotalDemandM3PerH},
      {SymbologyQuantity::NodeDemandDeficitM3PerH, SymbologyQuantity::HeatmapDemandDeficitM3PerH},
      {SymbologyQuantity::NodeLeakageM3PerH, SymbologyQuantity::HeatmapLeakageM3PerH},
      {SymbologyQuantity::NodeHeadM, SymbologyQuantity::HeatmapHeadM},
      {SymbologyQuantity::NodePressureM, SymbologyQuantity::HeatmapPressureM},
      {SymbologyQuantity::NodeChlorineMgPerL, SymbologyQuantity::HeatmapChlorineMgPerL},
      {SymbologyQuantity::NodeRiverWaterPercent, SymbologyQuantity::HeatmapRiverWaterPercent},
      {SymbologyQuantity::NodeLakeWaterPercent, SymbologyQuantity::HeatmapLakeWaterPercent},
  };
  // Must follow the stores above, or the heat-map pairs would receive the zeros of the fill.
  for (const auto& [from, to] : copies) {
    symbology_[2 * int(to)] = symbology_[2 * int(from)];
    symbology_[2 * int(to) + 1] = symbology_[2 * int(from) + 1];
  }
}

// Combines two sources: stored pairs for network properties, and ranges worked out on each call
// for values of the current result step. Selections with no data or no matching case come out as 0
// to 0.
NetworkSymbologyRanges HydraulicData::symbologyRanges(const NetworkSymbologySettings& settings) const {
  NetworkSymbologyRanges ranges;
  const SymbologyValues& values = symbology();
  const auto stored = [&values](SymbologyQuantity quantity) {
    return std::pair{values[2 * int(quantity)], values[2 * int(quantity) + 1]};
  };
  const auto pair = [](const Range& range) { return std::pair{range.minimum, range.maximum}; };

  // The water-quality metrics range over the current step of the run's analysis of their kind.
  const auto nodeQuality = [this](VisualNode metric) {
    Range range;
    const std::optional<WaterQualityMetricField> field = waterQualityMetricField(metric);
    // A metric without a field, or an analysis without a readable result at this time, leaves the
    // range empty. The field supplies both the analysis to look up and the member to read from
    // each node.
    if (const WaterQualitySimulationResult* quality =
            field ? currentWaterQualitySimulationResult(field->analysis) : nullptr) {
      for (const auto* list : {&quality->junctions, &quality->reservoirs, &quality->tanks}) {
        for (const auto& node : *list) {
          range.add(node.*(field->node));
        }
      }
    }
    return range;
  };
  Range linkQuality;
  // Link quality is looked up before the switch below and stays empty for a link metric that is
  // not a quality metric.
  if (const std::optional<WaterQualityMetricField> field = waterQualityMetricField(settings.linkMetric)) {
    if (const WaterQualitySimulationResult* quality = currentWaterQualitySimulationResult(field->analysis)) {
      for (const auto* list : {&quality->pipes, &quality->pumps, &quality->valves}) {
        for (const auto& link : *list) {
          linkQuality.add(link.*(field->link));
        }
      }
    }
  }
  // Null when there is no run, when the results are stale or when no step is selected; the
  // hydraulic ranges then stay at 0 to 0.
  const HydraulicSimulationResult* step = currentSimulationResult();

  // Serves the node and the heat-map selection alike. The heatmap flag only chooses between stored
  // pairs; ranges taken from results are the same for both.
  const auto nodeLike = [&](VisualNode selector, bool heatmap) -> std::pair<double, double> {
    if (isNodeResultSelector(selector)) {
      return step != nullptr ? pair(nodeResultRange(*step, selector)) : std::pair{0.0, 0.0};
    }
    switch (selector) {
      case VisualNode::Elevation:
        return stored(heatmap ? SymbologyQuantity::HeatmapElevationM : SymbologyQuantity::NodeElevationM);
      // Base demand has no separate heat-map pair, so both selections read the node pair.
      case VisualNode::BaseDemand:
        return stored(SymbologyQuantity::NodeBaseDemandM3PerH);
      case VisualNode::LakeWater:
        return stored(heatmap ? SymbologyQuantity::HeatmapLakeWaterPercent
                              : SymbologyQuantity::NodeLakeWaterPercent);
      case VisualNode::Chlorine:
      case VisualNode::RiverWater:
      case VisualNode::WaterAge: {
        const Range quality = nodeQuality(selector);
        return quality.found ? pair(quality) : std::pair{0.0, 0.0};
      }
      default:
        return {0.0, 0.0};
    }
  };
  std::tie(ranges.nodeMinimum, ranges.nodeMaximum) = nodeLike(settings.nodeMetric, false);
  std::tie(ranges.heatmapMinimum, ranges.heatmapMaximum) = nodeLike(settings.heatmapMetric, true);

  std::pair<double, double> link{0.0, 0.0};
  switch (settings.linkMetric) {
    case VisualLink::Diameter:
      link = stored(SymbologyQuantity::LinkDiameterMm);
      break;
    case VisualLink::Length:
      link = stored(SymbologyQuantity::LinkLengthM);
      break;
    case VisualLink::Roughness:
      // The range must belong to the coefficient that the current formula uses, since each pipe
      // carries all three in different scales.
      switch (networkHydraulic_.options_hydraulic.headloss_formula) {
        case HydraulicHeadlossFormula::HazenWilliams:
          link = stored(SymbologyQuantity::LinkRoughnessHw);
          break;
        case HydraulicHeadlossFormula::DarcyWeisbach:
          link = stored(SymbologyQuantity::LinkRoughnessDwMm);
          break;
        case HydraulicHeadlossFormula::ChezyManning:
          link = stored(SymbologyQuantity::LinkRoughnessCm);
          break;
      }
      break;
    case VisualLink::FlowRate:
    case VisualLink::Velocity:
    case VisualLink::HeadLoss:
    case VisualLink::Leakage:
      // These four are exactly the selectors that linkResultRange tells apart.
      if (step != nullptr) {
        link = pair(linkResultRange(*step, settings.linkMetric));
      }
      break;
    case VisualLink::LakeWater:
      link = stored(SymbologyQuantity::LinkLakeWaterPercent);
      break;
    case VisualLink::Chlorine:
    case VisualLink::RiverWater:
    case VisualLink::WaterAge:
      if (linkQuality.found) {
        link = pair(linkQuality);
      }
      break;
    default:
      break;
  }
  std::tie(ranges.linkMinimum, ranges.linkMaximum) = link;
  return ranges;
}

}  // namespace velto::app
