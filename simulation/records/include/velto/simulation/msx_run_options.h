#pragma once

#include <QList>
#include <QUuid>

namespace velto::simulation {

// The options of a multi-species run.
struct MultiSpeciesRunOptions {
  QList<QUuid> output_species_uuids;  // the species whose results are reported; empty: every species
};

}  // namespace velto::simulation
