#pragma once

// A generated ring of junctions joined by pipes, with one hydraulic result step, shared by the
// benchmarks that need a large network with results.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_result.h>

#include <QUuid>

inline QUuid numberedBenchUuid(quint32 kind, quint32 number) {
  return QUuid(number, quint16(kind), 0, 0, 0, 0, 0, 0, 0, 0, 1);
}

// `count` junctions on a grid near 8° E 47° N and `count` pipes, each to the next junction.
inline velto::model::NetworkHydraulic junctionPipeBenchNetwork(int count) {
  velto::model::NetworkHydraulic net;
  net.nodes_junctions.reserve(count);
  net.links_pipes.reserve(count);
  for (int i = 0; i < count; ++i) {
    velto::model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i);
    junction.uuid = numberedBenchUuid(1, quint32(i));
    junction.coordinate_wgs84 = {8.0 + (i % 300) * 0.0001, 47.0 + (i / 300) * 0.0001, std::nullopt};
    junction.elevation_m = 400.0 + i % 97;
    net.nodes_junctions.append(junction);
  }
  for (int i = 0; i < count; ++i) {
    velto::model::HydraulicLinkPipe pipe;
    pipe.id = QStringLiteral("P%1").arg(i);
    pipe.uuid = numberedBenchUuid(2, quint32(i));
    pipe.node_uuid_from = numberedBenchUuid(1, quint32(i));
    pipe.node_uuid_to = numberedBenchUuid(1, quint32((i + 1) % count));
    pipe.length_calculated_m = 10.0 + i % 500;
    pipe.diameter_mm = 100.0 + i % 7 * 50;
    net.links_pipes.append(pipe);
  }
  return net;
}

// Pressures, heads and flows that differ from step to step.
inline velto::simulation::HydraulicSimulationResult junctionPipeBenchStep(
    const velto::model::NetworkHydraulic& net, int step) {
  velto::simulation::HydraulicSimulationResult result;
  result.time_s = step * 3600;
  result.junctions.reserve(net.nodes_junctions.size());
  result.pipes.reserve(net.links_pipes.size());
  for (qsizetype i = 0; i < net.nodes_junctions.size(); ++i) {
    velto::simulation::HydraulicSimulationResultNodeJunction node;
    node.uuid = net.nodes_junctions[i].uuid;
    node.pressure_m = 20.0 + (i * 7 + step) % 40;
    node.head_m = 420.0 + (i * 3 + step) % 60;
    result.junctions.append(node);
  }
  for (qsizetype i = 0; i < net.links_pipes.size(); ++i) {
    velto::simulation::HydraulicSimulationResultLinkPipe pipe;
    pipe.uuid = net.links_pipes[i].uuid;
    pipe.flow_m3_per_h = (i * 13 + step) % 200 - 100.0;
    result.pipes.append(pipe);
  }
  return result;
}
