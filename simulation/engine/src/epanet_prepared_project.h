#pragma once

// The context of one run: the network actually simulated (derived from the user's network), the
// report collector, the toolkit project that holds the network, and the registry of toolkit
// indices by entity UUID. The project is destroyed before the collector its report callback
// points at.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include "epanet_index_registry.h"
#include "epanet_project.h"
#include "epanet_report_collector.h"

namespace velto::simulation {

class EpanetPreparedProject {
public:
  EpanetPreparedProject() = default;
  EpanetPreparedProject(const EpanetPreparedProject&) = delete;
  EpanetPreparedProject& operator=(const EpanetPreparedProject&) = delete;

  // Derives and validates the network, records the failures and the source's tank advisories as
  // project diagnostics (also when it fails), then creates, initialises and builds the toolkit
  // project. Returns the first failure; a network that fails validation never reaches the
  // toolkit. Serves one run: not to be called twice.
  HydraulicSimulationStatus prepare(const velto::model::NetworkHydraulic& source);
  // The steps after the derivation, for a network another project's `prepare` derived and
  // validated already: creates, initialises and builds the toolkit project.
  HydraulicSimulationStatus prepareDerived(const velto::model::NetworkHydraulic& derived);

  EpanetProject& project() { return project_; }
  const EpanetProject& project() const { return project_; }
  velto::model::NetworkHydraulic& network() { return network_; }
  const velto::model::NetworkHydraulic& network() const { return network_; }
  EpanetIndexRegistry& indices() { return indices_; }
  const EpanetIndexRegistry& indices() const { return indices_; }
  EpanetReportCollector& reportCollector() { return collector_; }
  const EpanetReportCollector& reportCollector() const { return collector_; }

private:
  HydraulicSimulationStatus build();

  velto::model::NetworkHydraulic network_;
  EpanetReportCollector collector_;
  EpanetProject project_;
  EpanetIndexRegistry indices_;
};

}  // namespace velto::simulation
