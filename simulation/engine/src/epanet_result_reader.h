#pragma once

// Reads the toolkit's state after one hydraulic step into one result record: a value record per
// junction, reservoir, tank, pipe, pump and valve, seven solver statistics and what ends the
// current step. Values cross in the project's units (m3/h, m, kW), unconverted.

#include "epanet_index_registry.h"

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_result.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/result_step_list.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto::simulation {

class EpanetProject;

// What a reader writes into each entity's record besides the toolkit's values: `Whole` records
// carry the entity's id and UUID and a pipe's unit head loss and friction factor; `ValuesOnly`
// records leave them out, for a timeline that keeps the identity once for the run and derives the
// pipes' losses when read (`ResultStepList::appendValues`).
enum class EpanetRecordContent { Whole, ValuesOnly };

// The identity of every junction, reservoir, tank, pipe, pump and valve of `network` in the order
// the readers read them: what the `ValuesOnly` records of every step share.
std::shared_ptr<const ResultIdentityTable> epanetResultIdentity(
    const velto::model::NetworkHydraulic& network);

// Holds references only; project, network and registry must outlive the reader.
class EpanetResultReader {
public:
  EpanetResultReader(const EpanetProject& project, const velto::model::NetworkHydraulic& network,
                     const EpanetIndexRegistry& registry,
                     EpanetRecordContent content = EpanetRecordContent::Whole);

  EpanetRecordContent content() const { return content_; }

  // Reads every kind, the statistics and the next event, each only while the previous succeeded.
  // The last status is stored in the record and returned; records appended before a failure stay.
  HydraulicSimulationStatus read(HydraulicSimulationResult& result) const;

  HydraulicSimulationStatus readNodesJunctions(HydraulicSimulationResult& result) const;
  HydraulicSimulationStatus readNodesReservoirs(HydraulicSimulationResult& result) const;
  HydraulicSimulationStatus readNodesTanks(HydraulicSimulationResult& result) const;
  HydraulicSimulationStatus readLinksPipes(HydraulicSimulationResult& result) const;
  HydraulicSimulationStatus readLinksPumps(HydraulicSimulationResult& result) const;
  HydraulicSimulationStatus readLinksValves(HydraulicSimulationResult& result) const;
  HydraulicSimulationStatus readStatistics(HydraulicSimulationResult& result) const;
  HydraulicSimulationStatus readNextEvent(HydraulicSimulationResult& result) const;

private:
  const EpanetProject& project_;
  const velto::model::NetworkHydraulic& network_;
  const EpanetIndexRegistry& registry_;
  EpanetRecordContent content_;
  EpanetIndexCache indices_;
  // Whether each node and link (by toolkit index: 1 or 0, -1 before it is asked) is named by a
  // control or rule. That is fixed once the project is built, and the toolkit scans every
  // control and rule to answer, so each is asked once a run instead of at every step.
  mutable std::vector<std::int8_t> nodesInControl_;
  mutable std::vector<std::int8_t> linksInControl_;
};

}  // namespace velto::simulation
