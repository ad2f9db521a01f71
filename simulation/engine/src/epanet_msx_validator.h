#pragma once

// Whether a network's multi-species model can become a valid EPANET-MSX input, and whether a run
// request's multi-species options fit the model. Both collect every failure in a fixed order,
// replace the content of the optional out-list with it and return the first failure, or
// makeEpanetSuccess(). Failures have stage ConfigureOptions, operation ConfigureMultiSpecies,
// entity type MultiSpeciesSolver and name the network; the offending record is named only in the
// detail lines. Pure functions of their arguments; nothing is thrown.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/msx_run_options.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace velto::simulation {

// Identities, references and assignments, numbers and expressions. A model whose lists are all
// empty is absent and passes (its options are not looked at).
HydraulicSimulationStatus validateEpanetMultiSpeciesModel(
    const velto::model::NetworkHydraulic& network, QList<HydraulicSimulationStatus>* failures = nullptr);

// The output species selection of a multi-species run against the model's species.
HydraulicSimulationStatus validateEpanetMultiSpeciesRun(const velto::model::NetworkHydraulic& network,
                                                        const MultiSpeciesRunOptions& options,
                                                        QList<HydraulicSimulationStatus>* failures = nullptr);

// What the tokenizer found in one expression of the EPANET-MSX expression language.
struct ExpressionAnalysis {
  bool ok = true;
  QString message;  // the first error; empty when ok
  // Every identifier that is neither a function nor a hydraulic variable, as written, once each,
  // in order of first appearance.
  QStringList symbols;
};

// Checks characters, numbers and parentheses only: operand order and function arity are left to
// the engine.
ExpressionAnalysis analyzeExpression(const QString& expression);

}  // namespace velto::simulation
