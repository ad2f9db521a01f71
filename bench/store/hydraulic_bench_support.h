/*
 * Builds an in-memory hydraulic network whose shape and numeric values depend only on the
 * arguments, while its UUIDs are new on each call. Patterns, materials and the reservoir come
 * first, because junctions and pipes refer to them by UUID.
 */
#pragma once

// The synthetic networks of the hydraulic storage and history benchmarks.

#include <velto/model/network_hydraulic.h>
#include <velto/model/uuid.h>

namespace velto::zofta::bench {

// `junctions` junctions in a ring fed by one reservoir, 1.2 pipes per junction (or `pipes`, fewer
// than `junctions`, as a chain), 24 demand patterns, 8 materials and a few curves.
inline model::NetworkHydraulic benchNetwork(int junctions, int pipes = -1) {
  model::NetworkHydraulic network;
  network.name = QStringLiteral("bench");
  network.uuid = model::createUuidV7();
  for (int i = 0; i < 24; ++i) {
    network.patterns_time.append({QStringLiteral("P%1").arg(i), model::createUuidV7(), {1.0, 0.8, 1.2}, {}});
  }
  for (int i = 0; i < 8; ++i) {
    network.pipe_materials.append({QStringLiteral("M%1").arg(i), model::createUuidV7(), {}, {}});
  }
  for (int i = 0; i < 4; ++i) {
    network.curves_generic.append(
        {QStringLiteral("C%1").arg(i), model::createUuidV7(), {{0.0, 1.0}, {1.0, 2.0}}, {}});
  }
  model::HydraulicNodeReservoir reservoir;
  reservoir.id = QStringLiteral("R");
  reservoir.uuid = model::createUuidV7();
  network.nodes_reservoirs.append(reservoir);
  network.nodes_junctions.reserve(junctions);
  // Needs at least one junction, since pipe 0 ends at the first.
  for (int i = 0; i < junctions; ++i) {
    model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i);
    junction.uuid = model::createUuidV7();
    junction.coordinate_wgs84 = {8.0 + i * 1e-5, 47.0 + (i % 100) * 1e-5, std::nullopt};
    junction.elevation_m = 400.0 + i % 50;
    // The draft image benchmark clears the pattern of demands[0], so each junction must keep one
    // demand.
    junction.demands = {model::HydraulicDemand{}};
    junction.demands[0].base_demand_m3_per_h = 0.5;
    junction.demands[0].pattern_uuid = network.patterns_time[i % 24].uuid;
    network.nodes_junctions.append(junction);
  }
  const auto pipe = [&](int n, const QUuid& from, const QUuid& to) {
    model::HydraulicLinkPipe link;
    link.id = QStringLiteral("L%1").arg(n);
    link.uuid = model::createUuidV7();
    link.node_uuid_from = from;
    link.node_uuid_to = to;
    link.length_calculated_m = 50.0 + n % 70;
    link.material_uuid = network.pipe_materials[n % 8].uuid;
    network.links_pipes.append(link);
  };
  // The total includes the reservoir's pipe, and the division rounds down: 10,000 junctions give
  // 12,000 pipes, 4 give 4.
  if (pipes < 0) {
    pipes = junctions + junctions / 5;
  }
  network.links_pipes.reserve(pipes);
  pipe(0, reservoir.uuid, network.nodes_junctions[0].uuid);
  for (int n = 1; n < pipes; ++n) {
    const int from = n % junctions;
    // Below `junctions`, each pipe runs to the next junction and the last wraps to junction 0.
    // Beyond that, pipes are cross links: with 10,000 junctions, pipe 10,001 joins 1 to 10.
    const int to = n < junctions ? (n + 1) % junctions : (from * 7 + 3) % junctions;
    // A cross link can land on its own start, so it moves one on: with 15 junctions, pipe 17 has
    // from 2 and to 17 % 15 = 2, and ends at 3.
    pipe(n, network.nodes_junctions[from].uuid,
         network.nodes_junctions[to == from ? (to + 1) % junctions : to].uuid);
  }
  return network;
}

}  // namespace velto::zofta::bench
