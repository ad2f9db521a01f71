#pragma once

// SHA-256 on the processor's SHA extensions, when it has them. Drafts, packs, records and edit
// frames are hashed whole on every read; the library hash runs at a tenth of the instructions' speed.

#include <cstddef>
#include <cstdint>

namespace velto::model::detail {

// True when this processor runs `sha256Blocks` (SHA, SSSE3 and SSE4.1 instructions).
bool sha256BlocksAvailable();

// Runs the compression function over `blocks` 64-byte blocks at `data` on `state` (the eight
// words a to h). Only when `sha256BlocksAvailable()` holds.
void sha256Blocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks);

}  // namespace velto::model::detail
