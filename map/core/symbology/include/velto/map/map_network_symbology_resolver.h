#pragma once

// Turns the symbology settings, the network and its current results into the per-render-id
// colouring values the map renderers draw. Stepping through result time steps re-resolves the
// whole network each time in the same visit order, so each source remembers the order it last
// visited the entities in: on the common path an entity costs one UUID comparison, no hashing.

#include <velto/app/hydraulic_data.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/network_symbology_settings.h>
#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_result.h>
#include <velto/simulation/water_quality_simulation_result.h>

#include <QHash>
#include <QList>
#include <QUuid>
#include <QtGlobal>

#include <array>

namespace velto::map {

class MapNetworkSymbologyResolver {
public:
  enum class Source : int { NodeValues = 0, LinkValues = 1, HeatmapValues = 2, FlowDirections = 3 };
  using RenderIds = QHash<QUuid, quint32>;

  // The entities of one source in the order the last pass visited them, with their render ids
  // (0 for a UUID the snapshot lacks). Both lists have the same length.
  struct OrderCache {
    QList<QUuid> uuids;
    QList<quint32> renderIds;
  };

  // The sink every visitor writes into: stores each value (converted to T) at its entity's
  // render id; ids of 0 or past the list are skipped.
  template <class T>
  class BasicValueWriter {
  public:
    BasicValueWriter(OrderCache& cache, const RenderIds& renderIds, QList<T>& values)
        : cache_(&cache), renderIds_(&renderIds), values_(values.data()), size_(values.size()) {}

    void operator()(const QUuid& uuid, double value) {
      const quint32 id = renderIdAt(*cache_, count, uuid, *renderIds_);
      ++count;
      if (id != 0 && qsizetype(id) < size_) {
        values_[id] = static_cast<T>(value);
      }
    }

    // Drops cache entries beyond this pass, so the cache holds exactly its visit order.
    void finish() {
      if (cache_->uuids.size() > count) {
        cache_->uuids.resize(count);
        cache_->renderIds.resize(count);
      }
    }

    qsizetype count = 0;  // entities visited so far in this pass

  private:
    OrderCache* cache_;
    const RenderIds* renderIds_;
    T* values_;
    qsizetype size_;
  };
  using ValueWriter = BasicValueWriter<double>;

  app::MapNetworkRenderSymbology resolve(const app::HydraulicData& data,
                                         const app::NetworkSymbologySettings& settings,
                                         const app::NetworkSymbologyRanges& ranges);

  // Rebuilds the render-id hashes and empties the order caches when the snapshot's geometry
  // revision or one of its counts changed; nothing otherwise.
  void synchronizeSnapshot(const app::NetworkRenderSnapshot& snapshot);
  ValueWriter valueWriter(Source source, const RenderIds& renderIds, QList<double>& values);
  // The render id of the entity visited at `index`, from the cache when it visited the same
  // entity there last time, else from the hash (0 when unknown); the cache learns the answer.
  static quint32 renderIdAt(OrderCache& cache, qsizetype index, const QUuid& uuid,
                            const RenderIds& renderIds) {
    if (index < cache.uuids.size() && cache.uuids.at(index) == uuid) {
      return cache.renderIds.at(index);
    }
    return learnRenderId(cache, index, uuid, renderIds);
  }

  quint64 snapshotRevision = 0;
  bool snapshotValid = false;
  qint64 snapshotNodeCount = 0;
  qint64 snapshotLinkCount = 0;
  RenderIds nodeRenderIds;
  RenderIds linkRenderIds;
  std::array<OrderCache, 4> orderCaches;

private:
  static quint32 learnRenderId(OrderCache& cache, qsizetype index, const QUuid& uuid,
                               const RenderIds& renderIds);
};

// The visitors walk entity collections in a fixed order and call the writer once per entity
// with its UUID and value; metrics they do not serve visit nothing.

template <class Writer>
void visitNetworkNodeSymbologyValues(const model::NetworkHydraulic& network, app::VisualNode metric,
                                     Writer&& write) {
  const auto demandSum = [](const auto& entity) {
    double sum = 0.0;
    for (const auto& demand : entity.demands) {
      sum += demand.base_demand_m3_per_h;
    }
    return sum;
  };
  if (metric == app::VisualNode::Elevation) {
    for (const auto& j : network.nodes_junctions) {
      write(j.uuid, model::effectiveElevationM(j));
    }
    for (const auto& r : network.nodes_reservoirs) {
      write(r.uuid, model::effectiveElevationM(r));
    }
    for (const auto& t : network.nodes_tanks) {
      write(t.uuid, model::effectiveElevationM(t));
    }
  } else if (metric == app::VisualNode::BaseDemand) {
    for (const auto& j : network.nodes_junctions) {
      write(j.uuid, demandSum(j));
    }
    for (const auto& p : network.demand_points) {
      write(p.uuid, demandSum(p));
    }
  }
}

template <class Writer>
void visitNetworkLinkSymbologyValues(const model::NetworkHydraulic& network, app::VisualLink metric,
                                     Writer&& write) {
  switch (metric) {
    case app::VisualLink::Diameter:
      for (const auto& p : network.links_pipes) {
        write(p.uuid, p.diameter_mm);
      }
      for (const auto& v : network.links_valves) {
        write(v.uuid, v.diameter_mm);
      }
      break;
    case app::VisualLink::Length:
      for (const auto& p : network.links_pipes) {
        write(p.uuid, p.length_measured_m.value_or(p.length_calculated_m));
      }
      break;
    case app::VisualLink::Roughness: {
      const auto formula = network.options_hydraulic.headloss_formula;
      for (const auto& p : network.links_pipes) {
        switch (formula) {
          case model::HydraulicHeadlossFormula::HazenWilliams:
            write(p.uuid, p.roughness_hazen_williams);
            break;
          case model::HydraulicHeadlossFormula::DarcyWeisbach:
            write(p.uuid, p.roughness_darcy_weisbach_mm);
            break;
          case model::HydraulicHeadlossFormula::ChezyManning:
            write(p.uuid, p.roughness_chezy_manning);
            break;
          default:
            return;
        }
      }
      break;
    }
    default:
      break;
  }
}

template <class Writer>
void visitHydraulicNodeSymbologyValues(const simulation::HydraulicSimulationResult& result,
                                       app::VisualNode metric, Writer&& write) {
  using app::VisualNode;
  const auto storage = [&](const auto& list) {
    for (const auto& node : list) {
      write(node.uuid, metric == VisualNode::TotalDemand ? node.net_demand_m3_per_h
                       : metric == VisualNode::Head      ? node.head_m
                                                         : node.pressure_m);
    }
  };
  switch (metric) {
    case VisualNode::TotalDemand:
    case VisualNode::Head:
    case VisualNode::Pressure:
      for (const auto& j : result.junctions) {
        write(j.uuid, metric == VisualNode::TotalDemand ? j.total_demand_m3_per_h
                      : metric == VisualNode::Head      ? j.head_m
                                                        : j.pressure_m);
      }
      storage(result.reservoirs);
      storage(result.tanks);
      break;
    case VisualNode::DemandDeficit:
      for (const auto& j : result.junctions) {
        write(j.uuid, j.demand_deficit_m3_per_h);
      }
      break;
    case VisualNode::EmitterFlow:
      for (const auto& j : result.junctions) {
        write(j.uuid, j.emitter_flow_m3_per_h);
      }
      break;
    case VisualNode::Leakage:
      for (const auto& j : result.junctions) {
        write(j.uuid, j.leakage_flow_m3_per_h);
      }
      break;
    default:
      break;
  }
}

template <class Writer>
void visitHydraulicLinkSymbologyValues(const simulation::HydraulicSimulationResult& result,
                                       app::VisualLink metric, Writer&& write) {
  using app::VisualLink;
  switch (metric) {
    case VisualLink::FlowRate:
    case VisualLink::Velocity: {
      const bool flow = metric == VisualLink::FlowRate;
      for (const auto& p : result.pipes) {
        write(p.uuid, flow ? p.flow_m3_per_h : p.velocity_m_per_s);
      }
      for (const auto& p : result.pumps) {
        write(p.uuid, flow ? p.flow_m3_per_h : p.velocity_m_per_s);
      }
      for (const auto& v : result.valves) {
        write(v.uuid, flow ? v.flow_m3_per_h : v.velocity_m_per_s);
      }
      break;
    }
    case VisualLink::HeadLoss:
      for (const auto& p : result.pipes) {
        write(p.uuid, p.head_loss_m);
      }
      for (const auto& v : result.valves) {
        write(v.uuid, v.head_loss_m);
      }
      break;
    case VisualLink::Leakage:
      for (const auto& p : result.pipes) {
        write(p.uuid, p.leakage_flow_m3_per_h);
      }
      break;
    default:
      break;
  }
}

// One value of a water-quality result per node or link: `field` names it (water age, chemical
// concentration or traced share).
template <class Writer>
void visitWaterQualityNodeSymbologyValues(const simulation::WaterQualitySimulationResult& result,
                                          double simulation::WaterQualitySimulationResultNode::*field,
                                          Writer&& write) {
  for (const auto* list : {&result.junctions, &result.reservoirs, &result.tanks}) {
    for (const auto& node : *list) {
      write(node.uuid, node.*field);
    }
  }
}

template <class Writer>
void visitWaterQualityLinkSymbologyValues(const simulation::WaterQualitySimulationResult& result,
                                          double simulation::WaterQualitySimulationResultLink::*field,
                                          Writer&& write) {
  for (const auto* list : {&result.pipes, &result.pumps, &result.valves}) {
    for (const auto& link : *list) {
      write(link.uuid, link.*field);
    }
  }
}

template <class Writer>
void visitWaterAgeNodeSymbologyValues(const simulation::WaterQualitySimulationResult& result,
                                      Writer&& write) {
  visitWaterQualityNodeSymbologyValues(result, &simulation::WaterQualitySimulationResultNode::water_age_h,
                                       write);
}

template <class Writer>
void visitWaterAgeLinkSymbologyValues(const simulation::WaterQualitySimulationResult& result,
                                      Writer&& write) {
  visitWaterQualityLinkSymbologyValues(result, &simulation::WaterQualitySimulationResultLink::water_age_h,
                                       write);
}

}  // namespace velto::map
