#pragma once

// Reads the water-quality state of the current toolkit quality step into one result record: the
// quality of every node and link (in the field of the analysis being run), the mass inflow of
// every node quality source and the cumulative mass balance ratio.

#include "epanet_index_registry.h"
#include "epanet_result_reader.h"

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/water_quality_simulation_result.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <array>
#include <span>

namespace velto::simulation {

class EpanetProject;

// Holds references only; project, network and registry must outlive the reader.
class EpanetQualityResultReader {
public:
  EpanetQualityResultReader(const EpanetProject& project, const velto::model::NetworkHydraulic& network,
                            const EpanetIndexRegistry& registry, WaterQualityAnalysisType analysis,
                            EpanetRecordContent content = EpanetRecordContent::Whole);

  EpanetRecordContent content() const { return content_; }

  // Every kind, then the mass balance, each only while the previous succeeded; the status is also
  // stored in the record.
  HydraulicSimulationStatus read(WaterQualitySimulationResult& result) const;

  HydraulicSimulationStatus readNodesJunctions(WaterQualitySimulationResult& result) const;
  HydraulicSimulationStatus readNodesReservoirs(WaterQualitySimulationResult& result) const;
  HydraulicSimulationStatus readNodesTanks(WaterQualitySimulationResult& result) const;
  HydraulicSimulationStatus readLinksPipes(WaterQualitySimulationResult& result) const;
  HydraulicSimulationStatus readLinksPumps(WaterQualitySimulationResult& result) const;
  HydraulicSimulationStatus readLinksValves(WaterQualitySimulationResult& result) const;
  HydraulicSimulationStatus readStatistics(WaterQualitySimulationResult& result) const;

private:
  const EpanetProject& project_;
  const velto::model::NetworkHydraulic& network_;
  const EpanetIndexRegistry& registry_;
  WaterQualityAnalysisType analysis_;
  EpanetRecordContent content_;
  EpanetIndexCache indices_;
  // The link kinds with every link's quality read already (link k's at known[k - 1]), or with
  // nothing read (empty): each link is then asked on its own, as is one past its end.
  HydraulicSimulationStatus readLinksPipes(WaterQualitySimulationResult& result,
                                           std::span<const double> known) const;
  HydraulicSimulationStatus readLinksPumps(WaterQualitySimulationResult& result,
                                           std::span<const double> known) const;
  HydraulicSimulationStatus readLinksValves(WaterQualitySimulationResult& result,
                                            std::span<const double> known) const;

  // Per node kind (junctions, reservoirs, tanks), whether each node has a quality source: looked
  // up once, not in the network's records at every step.
  std::array<QList<bool>, 3> sources_;
};

}  // namespace velto::simulation
