#pragma once

// The per-revision check that a model-indexed revision's incoming-reference index is the exact
// inverse of its records' references; incremental against the first model-indexed parent's
// proven state where possible, otherwise a full check over externally sorted edges.

#include "logical_graph_verification.h"

#include <functional>
#include <set>
#include <utility>

namespace velto::zofta {

using ModelState = std::pair<Digest, Digest>;  // model tree root, reference index root

// Checks revision `revision` (logical form through `loader`) after all its parents; calls
// `markDone` when it is proven. Failures carry "model revision <hash>: ".
void verifyRevisionReferences(const Digest& revision, const LogicalObjectSource& loader,
                              std::set<ModelState>& verifiedStates,
                              const std::filesystem::path& scratchDirectory,
                              const std::function<void(const Digest&)>& markDone);

}  // namespace velto::zofta
