#pragma once

// Where the benchmarks find the shared test networks: $VELTO_SHARED_DIR/networks, else the shared
// folder beside the source tree.

#include <QString>

#include <cstdlib>
#include <filesystem>

namespace velto::bench {

inline QString sharedNetwork(const char* name) {
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  return QString::fromStdString((dir / name).string());
}

}  // namespace velto::bench
