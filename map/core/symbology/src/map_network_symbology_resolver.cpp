/*
 * Resolves the chosen node, link and heat map metrics into lists of values indexed by render id,
 * ready for drawing. Each metric is read from one source: the current hydraulic step, a water
 * quality result or the network itself. Visitors walk the records and hand uuid and value to a
 * writer, which works with an order cache and the uuid to render id tables. Those tables must
 * match the snapshot before a writer is made, so resolve synchronizes them first. Flow directions
 * come last because they can be derived from the link values.
 */
#include <velto/map/map_network_symbology_resolver.h>

#include <velto/app/water_quality_metric.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velto::map {

using app::MapNetworkRenderSymbology;
using app::VisualLink;
using app::VisualNode;

namespace {

// Marks a slot without a value. NaN compares unequal even to itself, so test for it with
// std::isfinite or std::isnan.
constexpr double no_value = std::numeric_limits<double>::quiet_NaN();
// In m³/h; a flow of this size or smaller counts as standing still.
constexpr double flow_direction_threshold = 0.001;

// Relies on the enumerators from TotalDemand to Pressure being contiguous. One inserted between
// them is read from the hydraulic step.
bool isHydraulicNodeMetric(VisualNode metric) {
  return metric >= VisualNode::TotalDemand && metric <= VisualNode::Pressure;
}

// The same rule for links: FlowRate to Leakage must stay contiguous.
bool isHydraulicLinkMetric(VisualLink metric) {
  return metric >= VisualLink::FlowRate && metric <= VisualLink::Leakage;
}

// The node or heat-map values of one metric, walked by the visitor that serves it.
void visitNodeMetric(const app::HydraulicData& data, const simulation::HydraulicSimulationResult* step,
                     VisualNode metric, MapNetworkSymbologyResolver::ValueWriter& writer) {
  const model::NetworkHydraulic& network = data.networkHydraulic();
  if (isHydraulicNodeMetric(metric)) {
    // Without a current step nothing is written, and the slots keep the NaN they were filled with.
    if (step != nullptr) {
      visitHydraulicNodeSymbologyValues(*step, metric, writer);
    }
  } else if (const std::optional<app::WaterQualityMetricField> field = app::waterQualityMetricField(metric)) {
    if (const simulation::WaterQualitySimulationResult* quality =
            data.currentWaterQualitySimulationResult(field->analysis)) {
      visitWaterQualityNodeSymbologyValues(*quality, field->node, writer);
    }
  } else {
    // Elevation and base demand; the other network metrics have no values yet.
    visitNetworkNodeSymbologyValues(network, metric, writer);
  }
  // Reached on every path, including those where no value was visited.
  writer.finish();
}

}  // namespace

// Looks up the uuid and stores it with its render id at the same position in both lists. An index
// past the end appends, whatever its value, so positions must be learned in order without gaps. An
// unknown uuid yields 0, and that is cached as well.
quint32 MapNetworkSymbologyResolver::learnRenderId(OrderCache& cache, qsizetype index, const QUuid& uuid,
                                                   const RenderIds& renderIds) {
  const quint32 id = renderIds.value(uuid, 0);
  if (index < cache.uuids.size()) {
    cache.uuids[index] = uuid;
    cache.renderIds[index] = id;
  } else {
    cache.uuids.append(uuid);
    cache.renderIds.append(id);
  }
  return id;
}

// Rebuilds the tables when the geometry revision or either count differs from the last call. Uuids
// are not compared, so a snapshot with other entities has to show it in one of these three.
void MapNetworkSymbologyResolver::synchronizeSnapshot(const app::NetworkRenderSnapshot& snapshot) {
  const qint64 nodes = snapshot.nodes.size();
  const qint64 links = snapshot.links.size();
  if (snapshotValid && snapshot.geometryRevision == snapshotRevision && nodes == snapshotNodeCount &&
      links == snapshotLinkCount) {
    return;
  }
  snapshotRevision = snapshot.geometryRevision;
  snapshotNodeCount = nodes;
  snapshotLinkCount = links;
  snapshotValid = true;
  nodeRenderIds.clear();
  nodeRenderIds.reserve(nodes);
  for (const app::NetworkRenderNode& node : snapshot.nodes) {
    nodeRenderIds.insert(node.uuid, node.renderId);
  }
  linkRenderIds.clear();
  linkRenderIds.reserve(links);
  for (const app::NetworkRenderLink& link : snapshot.links) {
    linkRenderIds.insert(link.uuid, link.renderId);
  }
  // The cached render ids belong to the previous snapshot, so all sources have to learn theirs
  // anew.
  for (OrderCache& cache : orderCaches) {
    // resize keeps the capacity, unlike clear on a list that is not shared.
    cache.uuids.resize(0);
    cache.renderIds.resize(0);
  }
}

MapNetworkSymbologyResolver::ValueWriter MapNetworkSymbologyResolver::valueWriter(Source source,
                                                                                  const RenderIds& renderIds,
                                                                                  QList<double>& values) {
  // One cache per source: node and heat map values share the render id table, but may show
  // different metrics whose records come in another order.
  return ValueWriter(orderCaches[std::size_t(source)], renderIds, values);
}

MapNetworkRenderSymbology MapNetworkSymbologyResolver::resolve(const app::HydraulicData& data,
                                                               const app::NetworkSymbologySettings& settings,
                                                               const app::NetworkSymbologyRanges& ranges) {
  const app::NetworkRenderSnapshot& snapshot = data.networkRenderSnapshot();
  const model::NetworkHydraulic& network = data.networkHydraulic();
  synchronizeSnapshot(snapshot);
  // One slot more than there are nodes, so index 0 exists for the id given to unknown uuids: 3
  // nodes give indices 0 to 3.
  const qsizetype nodeSlots = snapshot.nodes.size() + 1;
  const qsizetype linkSlots = snapshot.links.size() + 1;

  MapNetworkRenderSymbology out;
  out.linksVisible = true;
  out.baseColor = 0xff464646;
  out.fixedColors = {0xff000000, 0xff000000, 0xff000000};
  // Applied after the defaults above, so whatever it sets wins over them.
  app::applyNetworkSymbologyDisplaySettings(out, settings);
  out.nodeMetric = settings.nodeMetric;
  out.linkMetric = settings.linkMetric;
  out.heatmapMetric = settings.heatmapMetric;
  out.ranges = ranges;

  const simulation::HydraulicSimulationResult* step = data.currentSimulationResult();

  // With no metric chosen the list stays empty, which differs from a full list of NaN.
  if (settings.nodeMetric != VisualNode::None) {
    out.nodeValues = QList<double>(nodeSlots, no_value);
    ValueWriter writer = valueWriter(Source::NodeValues, nodeRenderIds, out.nodeValues);
    visitNodeMetric(data, step, settings.nodeMetric, writer);
  }

  if (settings.linkMetric != VisualLink::None) {
    out.linkValues = QList<double>(linkSlots, no_value);
    ValueWriter writer = valueWriter(Source::LinkValues, linkRenderIds, out.linkValues);
    if (isHydraulicLinkMetric(settings.linkMetric)) {
      if (step != nullptr) {
        visitHydraulicLinkSymbologyValues(*step, settings.linkMetric, writer);
      }
    } else if (const std::optional<app::WaterQualityMetricField> field =
                   app::waterQualityMetricField(settings.linkMetric)) {
      if (const simulation::WaterQualitySimulationResult* quality =
              data.currentWaterQualitySimulationResult(field->analysis)) {
        visitWaterQualityLinkSymbologyValues(*quality, field->link, writer);
      }
    } else {
      visitNetworkLinkSymbologyValues(network, settings.linkMetric, writer);
    }
    writer.finish();
  }

  if (settings.heatmapMetric != VisualNode::None) {
    out.heatmapValues = QList<double>(nodeSlots, no_value);
    ValueWriter writer = valueWriter(Source::HeatmapValues, nodeRenderIds, out.heatmapValues);
    // The bounds rely on enumerator order. A setting outside them is walked as None.
    const bool known =
        settings.heatmapMetric >= VisualNode::Elevation && settings.heatmapMetric <= VisualNode::WaterAge;
    visitNodeMetric(data, step, known ? settings.heatmapMetric : VisualNode::None, writer);
  }

  // Without a step the direction list stays empty, even if arrows are switched on.
  if (out.flowArrowsVisible && step != nullptr) {
    // Gives 0 for 0.001, 1 for 0.5 and -1 for -0.5. The finite test must come first: NaN fails
    // both comparisons and would otherwise end up as -1.
    const auto direction = [](double flow) {
      if (!std::isfinite(flow) || std::abs(flow) <= flow_direction_threshold) {
        return 0.0;
      }
      return flow > 0.0 ? 1.0 : -1.0;
    };
    // Starts at 0, so a link without a record has no direction.
    out.linkFlowDirections = QList<qint8>(linkSlots, 0);
    // Depends on the link block above having filled linkValues in this same call; both lists have
    // linkSlots entries and match index by index.
    if (settings.linkMetric == VisualLink::FlowRate) {
      // The link values hold the same records' flows at the same render ids (NaN where no record
      // wrote): the signs follow from them without a second pass over the results.
      std::transform(out.linkValues.cbegin(), out.linkValues.cend(), out.linkFlowDirections.begin(),
                     [&direction](double flow) { return static_cast<qint8>(direction(flow)); });
    } else {
      // Written straight as signed bytes: the signs are exact in either type.
      BasicValueWriter<qint8> writer(orderCaches[std::size_t(Source::FlowDirections)], linkRenderIds,
                                     out.linkFlowDirections);
      // Pipes, pumps and valves go through one writer, so their records form a single sequence in
      // the FlowDirections cache.
      for (const auto& p : step->pipes) {
        writer(p.uuid, direction(p.flow_m3_per_h));
      }
      for (const auto& p : step->pumps) {
        writer(p.uuid, direction(p.flow_m3_per_h));
      }
      for (const auto& v : step->valves) {
        writer(v.uuid, direction(v.flow_m3_per_h));
      }
      writer.finish();
    }
  }

  return out;
}

}  // namespace velto::map
