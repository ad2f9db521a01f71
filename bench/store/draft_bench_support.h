#pragma once

// Helpers of the draft and local commit benchmarks: scratch roots, clocks that stand still and
// edit-event frames.

#include <velto/store/project_service.h>
#include <velto/store/zofta_crypto.h>

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

namespace velto::zofta::bench {

inline std::filesystem::path scratchDirectory(const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("velto-" + name + "-XXXXXX")).string();
  return std::filesystem::path(::mkdtemp(pattern.data()));
}

// Clocks that stand still, so a lease taken once outlives any run.
inline LeaseClock stoppedClock() {
  return LeaseClock{[] { return std::uint64_t{1'800'000'000'000}; },
                    [] { return std::chrono::steady_clock::time_point(std::chrono::seconds(1)); }};
}

// A "VELE" frame of a fresh edit transaction, `payloadBytes` of payload.
inline Bytes editFrame(std::size_t payloadBytes) {
  const UuidV7 id = UuidV7::generate();
  Bytes frame(9 + payloadBytes + 32, 0x5A);
  std::memcpy(frame.data(), "VELE\x01", 5);
  for (std::size_t i = 0; i < 4; ++i) {
    frame[5 + i] = static_cast<std::uint8_t>(payloadBytes >> (24 - 8 * i));
  }
  std::memcpy(frame.data() + 9, id.bytes.data(), 16);
  const Digest digest = crypto::sha256(frame.data() + 9, payloadBytes);
  std::memcpy(frame.data() + 9 + payloadBytes, digest.data(), digest.size());
  return frame;
}

}  // namespace velto::zofta::bench
