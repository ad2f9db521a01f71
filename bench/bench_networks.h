#pragma once

// Where a benchmark finds a shared network: VELTO_SHARED_DIR/networks, else ../shared/networks
// beside the source tree (VELTO_SOURCE_DIR, defined by the benchmark's target).

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velto::bench {

inline std::string sharedNetworkPath(const char* name) {
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  return (dir / name).string();
}

}  // namespace velto::bench
