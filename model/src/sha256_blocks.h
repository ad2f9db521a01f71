#pragma once

// SHA-256's compression function. Drafts, packs, records and edit frames are hashed whole on every
// read, so it runs on the processor's SHA extensions where they exist, and many separate messages
// (a pack's objects) are hashed side by side in vector registers where they do not: sixteen on
// AVX-512, else eight on AVX2.

#include <cstddef>
#include <cstdint>

namespace velto::model::detail {

// The 64 round constants.
extern const std::uint32_t roundConstants[64];

// The eight words a message's hash starts from.
extern const std::uint32_t initialState[8];

// Writes the state's eight words big-endian to `out` (32 bytes): the digest.
void putDigest(const std::uint32_t state[8], std::uint8_t* out);

// True when this processor has the SHA extensions (with SSSE3 and SSE4.1).
bool sha256ExtensionsAvailable();

// Runs the compression function over `blocks` 64-byte blocks at `data` on `state` (the eight
// words a to h): on the SHA extensions when present, else `sha256BlocksPortable`.
void sha256Blocks(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks);

// The digests (32 bytes each, at `digests`) of `count` messages, `data[i]` of `lengths[i]`
// bytes, two at a time on the SHA extensions. Only when `sha256ExtensionsAvailable()`.
void sha256EachInPairs(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                       std::uint8_t* digests);

// The same in plain code, for every processor.
void sha256BlocksPortable(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks);

// Writes the last block or two of a message to `out`: its final `tailBytes` (< 64) bytes, 0x80,
// zeros and the message's length in bits. Returns how many blocks.
std::size_t sha256Padding(const std::uint8_t* tail, std::size_t tailBytes, std::uint64_t totalBytes,
                          std::uint8_t out[128]);

// True when this processor runs `sha256EightLanes` (AVX2).
bool sha256EightLanesAvailable();

// The digests (32 bytes each, at `digests`) of `count` messages, `data[i]` of `lengths[i]`
// bytes, hashed eight at a time in vector registers. Only when `sha256EightLanesAvailable()`.
void sha256EightLanes(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                      std::uint8_t* digests);

// True when this processor runs `sha256SixteenLanes` (AVX-512 F and BW).
bool sha256SixteenLanesAvailable();

// The same, sixteen at a time. Only when `sha256SixteenLanesAvailable()`.
void sha256SixteenLanes(const std::uint8_t* const* data, const std::size_t* lengths, std::size_t count,
                        std::uint8_t* digests);

}  // namespace velto::model::detail
