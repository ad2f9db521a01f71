#pragma once

// What the membership merge and the branch merge share about the stored network layout.

#include "hydraulic_network_format.h"

#include <optional>
#include <utility>

namespace velto::zofta::hydraulic {

// The network UUID and collection index at the head of a chunk record ("VCK2", version 1, an
// index up to 17), read without decoding the members; nothing when the head is not such a one.
std::optional<std::pair<QUuid, std::uint64_t>> chunkHead(const ModelRecord& record);

// The root record of a manifest: its encoding, referring to all its chunks.
ModelRecord rootRecord(const Manifest& manifest);

}  // namespace velto::zofta::hydraulic
