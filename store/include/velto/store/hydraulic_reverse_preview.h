#pragma once

// What a network looked like before a page of archived edit actions: each attribute edit is taken
// back, its after image proven to be the entity's current canonical image and its before image
// proven canonical. Creations and removals cannot be taken back, since a frame does not record
// where in its collection the entity stood. Stateless; failures come back as a message only.

#include <velto/model/network_hydraulic.h>
#include <velto/store/storage_error.h>

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace velto::zofta::hydraulic {

inline constexpr std::size_t kReversePreviewPageLimit = 100;

// `frames`: encoded MODEL frames, taken back in list order (a page of actions newest first).
// The earlier network, or nothing with the reason in `error` (cleared first when given).
std::optional<model::NetworkHydraulic> previewReverseHydraulicActions(const model::NetworkHydraulic& network,
                                                                      const std::vector<Bytes>& frames,
                                                                      QString* error = nullptr);

}  // namespace velto::zofta::hydraulic
