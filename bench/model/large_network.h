/*
 * Fills one NetworkHydraulic in memory, with the same contents on each call in one build, since
 * ids come from loop indices and the random engine has a fixed seed. The libraries come first,
 * then nodes, then links. Records refer to each other by UUIDs recomputed from a kind and an
 * index, never looked up, so a reference holds only while its kind and index range match the loop
 * that creates the target.
 */
#pragma once

// The network the model benchmarks work on: 10,000 junctions and 12,000 pipes, with reservoirs,
// pumps and the libraries they use.

#include <velto/model/network_hydraulic.h>

#include <random>

namespace velto::bench {

using namespace velto::model;

// Packs the kind into the first field and the number, high byte first, into the last four bytes,
// so distinct pairs never collide. The constants set the version 7 and variant bits: kind 6,
// number 258 gives 00000006-0000-7000-8000-000000000102.
inline QUuid numberedUuid(quint32 kind, quint32 number) {
  return QUuid(kind, 0, 0x7000, 0x80, 0, 0, 0, uchar(number >> 24), uchar(number >> 16), uchar(number >> 8),
               uchar(number));
}

// Values repeat by remainder: number 400 is dated 35 days after 1 January 2024, 5 February, and
// tagged zone-4.
inline EntityMetadata metadata(int number) {
  EntityMetadata metadata;
  metadata.date_added = QDate(2024, 1, 1).addDays(number % 365);
  metadata.description = QStringLiteral("asset %1").arg(number);
  metadata.tags = {QStringLiteral("zone-%1").arg(number % 12)};
  return metadata;
}

inline NetworkHydraulic largeNetwork() {
  constexpr int kJunctions = 10'000;
  constexpr int kPipes = 12'000;
  std::mt19937 random(42);
  NetworkHydraulic network;
  network.name = QStringLiteral("benchmark");
  network.uuid = numberedUuid(1, 1);

  for (int i = 0; i < 20; ++i) {
    HydraulicPipeMaterial material{
        QStringLiteral("M%1").arg(i), numberedUuid(2, i), QStringLiteral("material"), {}};
    material.roughness_by_age = {{0, 140.0, 0.05, 0.011}, {20, 120.0, 0.5, 0.013}, {40, 100.0, 1.0, 0.015}};
    network.pipe_materials.append(material);
  }
  for (int i = 0; i < 50; ++i) {
    HydraulicPatternTime pattern{QStringLiteral("P%1").arg(i), numberedUuid(3, i), {}, QString()};
    for (int hour = 0; hour < 24; ++hour) {
      // Climbs from 0.5 at hour 0 to about 1.42 at hour 11, then starts again at hour 12.
      pattern.multipliers.append(0.5 + (hour % 12) / 12.0);
    }
    network.patterns_time.append(pattern);
  }
  for (int i = 0; i < 10; ++i) {
    network.curves_pump_head.append({QStringLiteral("C%1").arg(i),
                                     numberedUuid(4, i),
                                     {{0.0, 60.0}, {100.0, 50.0}, {200.0, 30.0}},
                                     QString()});
  }
  for (int i = 0; i < 5; ++i) {
    HydraulicNodeReservoir reservoir;
    reservoir.id = QStringLiteral("R%1").arg(i);
    reservoir.uuid = numberedUuid(5, i);
    reservoir.coordinate_wgs84 = {8.0 + i * 0.01, 47.0, std::nullopt};
    reservoir.hydraulic_head_m = 500.0;
    reservoir.metadata = metadata(i);
    network.nodes_reservoirs.append(reservoir);
  }
  for (int i = 0; i < kJunctions; ++i) {
    HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i);
    junction.uuid = numberedUuid(6, i);
    // Rows of 100 junctions: junction 257 lies in column 57 of row 2, at 8.057, 47.002.
    junction.coordinate_wgs84 = {8.0 + (i % 100) * 0.001, 47.0 + (i / 100) * 0.001, 420.0};
    junction.elevation_m = 400.0 + i % 50;
    HydraulicDemand demand;
    demand.category_name = QStringLiteral("residential");
    demand.base_demand_m3_per_h = 0.1 * (i % 10);
    demand.pattern_mode = HydraulicTimePatternMode::TimePattern;
    // The remainder must stay within the 50 patterns appended above, under the same kind 3.
    demand.pattern_uuid = numberedUuid(3, i % 50);
    junction.demands = {demand};
    junction.metadata = metadata(i);
    network.nodes_junctions.append(junction);
  }
  // Both bounds are inclusive, hence the minus one.
  std::uniform_int_distribution<int> anyJunction(0, kJunctions - 1);
  for (int i = 0; i < kPipes; ++i) {
    HydraulicLinkPipe pipe;
    pipe.id = QStringLiteral("P%1").arg(i);
    pipe.uuid = numberedUuid(7, i);
    // Each pipe takes two draws in a fixed order, so an added or swapped draw changes the ends of
    // the pipes after it.
    pipe.node_uuid_from = numberedUuid(6, anyJunction(random));
    pipe.node_uuid_to = numberedUuid(6, anyJunction(random));
    pipe.vertices = {HydraulicLinkVertex{{8.05, 47.05, std::nullopt}},
                     HydraulicLinkVertex{{8.06, 47.06, std::nullopt}}};
    pipe.length_calculated_m = 100.0 + i % 200;
    pipe.diameter_mm = 150.0;
    pipe.material_uuid = numberedUuid(2, i % 20);
    pipe.roughness_mode = HydraulicPipeRoughnessMode::MaterialAge;
    pipe.metadata = metadata(i);
    // Must follow the metadata assignment, which replaces the whole struct.
    pipe.metadata.date_installed = QDate(1990 + i % 30, 1, 1);
    network.links_pipes.append(pipe);
  }
  for (int i = 0; i < 10; ++i) {
    HydraulicLinkPump pump;
    pump.id = QStringLiteral("PU%1").arg(i);
    pump.uuid = numberedUuid(8, i);
    // Pump 7 runs from reservoir 2 to junction 7 on curve 7.
    pump.node_uuid_from = numberedUuid(5, i % 5);
    pump.node_uuid_to = numberedUuid(6, i);
    pump.definition_type = HydraulicLinkPumpDefinitionType::LibraryCurve;
    pump.head_curve_uuid = numberedUuid(4, i);
    network.links_pumps.append(pump);
  }
  return network;
}

}  // namespace velto::bench
