#pragma once

// The water-quality analyses chosen for a network when it is opened or imported. A stored network
// keeps no analyses, so those of the file it was imported from into a HEAD are kept in the GUI
// preferences under the network's UUID; a network without them gets what its own data can run.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QList>
#include <QUuid>

#include <optional>

namespace velto::app {

void rememberNetworkQualityRuns(const QUuid& network,
                                const QList<velto::simulation::WaterQualitySolverOptions>& runs);
// Nothing when no file's analyses were kept for the network.
std::optional<QList<velto::simulation::WaterQualitySolverOptions>> rememberedNetworkQualityRuns(
    const QUuid& network);

// The analyses of `runs` that can run on the network, in order and once each (a source trace
// only from a node the network has). Without runs and with `fromNetworkData`, what the network's
// own data asks for: the chemical analysis when it carries a chemical, else none.
QList<velto::simulation::WaterQualityAnalysisType> runnableQualityAnalyses(
    const velto::model::NetworkHydraulic& network,
    const QList<velto::simulation::WaterQualitySolverOptions>& runs, bool fromNetworkData);

}  // namespace velto::app
