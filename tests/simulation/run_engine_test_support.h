#pragma once

// A network and a toolkit project that holds it, made from one input file without the network
// builder: the file is imported into the model and opened into the project, and the registry is
// filled by the toolkit's own IDs. The configurators and readers see the same thing they see after
// a build.

#include <velto/model/network_hydraulic.h>
#include "epanet_index_registry.h"
#include "epanet_project.h"

#include <QString>

#include <memory>

namespace velto::simulation::test {

struct OpenedNetwork {
  velto::model::NetworkHydraulic network;
  EpanetProject project;
  EpanetIndexRegistry registry;
};

// Null (with a test failure) when the file cannot be imported or opened.
std::unique_ptr<OpenedNetwork> openNetwork(const QString& path);

// Writes `text` as an input file into `dir` and returns its path.
QString writeInputFile(const QString& dir, const char* text);

// A small CMH network: reservoir R1 feeds junction J1 and tank T1 through pipes P1 and P2.
inline constexpr char kSmallNetwork[] =
    "[JUNCTIONS]\n J1 10 36\n[RESERVOIRS]\n R1 60\n[TANKS]\n T1 20 5 1 10 12 0\n"
    "[PIPES]\n P1 R1 J1 1000 300 120\n P2 J1 T1 500 200 110\n"
    "[OPTIONS]\n UNITS CMH\n[TIMES]\n DURATION 2:00\n HYDRAULIC TIMESTEP 1:00\n[END]\n";

}  // namespace velto::simulation::test
