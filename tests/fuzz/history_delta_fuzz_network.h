#pragma once

// The fixed network the History delta fuzzer applies its inputs to, and the network its seed delta
// leads to: junctions, a reservoir and pipes with fixed UUIDs; the destination renames the network,
// changes a junction, drops a pipe, adds a junction and reorders the junctions.

#include <velto/model/network_hydraulic.h>

namespace velto::fuzz {

inline QUuid fuzzUuid(int n) {
  return QUuid(QStringLiteral("{00000000-0000-7000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

inline model::NetworkHydraulic historyDeltaSource() {
  model::NetworkHydraulic network;
  network.name = QStringLiteral("fuzz");
  network.uuid = fuzzUuid(1);
  for (int i = 0; i < 4; ++i) {
    model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i + 1);
    junction.uuid = fuzzUuid(2 + i);
    junction.elevation_m = 10.0 * i;
    network.nodes_junctions.append(junction);
  }
  model::HydraulicNodeReservoir reservoir;
  reservoir.id = QStringLiteral("R");
  reservoir.uuid = fuzzUuid(6);
  network.nodes_reservoirs.append(reservoir);
  const int ends[3][2] = {{2, 3}, {3, 4}, {6, 2}};
  for (int i = 0; i < 3; ++i) {
    model::HydraulicLinkPipe pipe;
    pipe.id = QStringLiteral("P%1").arg(i + 1);
    pipe.uuid = fuzzUuid(7 + i);
    pipe.node_uuid_from = fuzzUuid(ends[i][0]);
    pipe.node_uuid_to = fuzzUuid(ends[i][1]);
    network.links_pipes.append(pipe);
  }
  return network;
}

inline model::NetworkHydraulic historyDeltaDestination() {
  model::NetworkHydraulic network = historyDeltaSource();
  network.title_line_1 = QStringLiteral("after");
  network.nodes_junctions[1].elevation_m = 99.0;
  network.links_pipes.removeAt(1);
  model::HydraulicNodeJunction added;
  added.id = QStringLiteral("J5");
  added.uuid = fuzzUuid(10);
  network.nodes_junctions.append(added);
  network.nodes_junctions.move(3, 0);
  return network;
}

}  // namespace velto::fuzz
