#pragma once

// The shared layout of a globe surface tile: an n x n cell grid (n = 1..64) in row-major order
// from the north-west corner, followed by a skirt hanging from each edge toward the earth's
// centre (north, south, west, east), which hides cracks against coarser neighbours.

#include <QVector3D>

#include <cmath>
#include <cstdint>
#include <vector>

namespace velto::map {

struct MapTerrainMeshVertex {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float texCoord[2] = {0.0f, 0.0f};
  std::uint8_t normal[4] = {128, 128, 255, 0};
};
static_assert(sizeof(MapTerrainMeshVertex) == 24);

constexpr int kMapGlobeTileMaxSegments = 64;

// (n + 1)(n + 5): the grid and its four skirt rows.
constexpr int mapGlobeTileVertexCount(int n) {
  return (n + 1) * (n + 5);
}
// Built once per n under a lock and never changed; an empty list for n outside 1..64.
const std::vector<std::uint16_t>& mapGlobeTileIndices(int n);
double mapGlobeTileSkirtDepthM(int zoom, int y, int n, double exaggeration, double extraM);

// Each component c in -1..1 as the integer part of (c + 1) * 127.5 + 0.5.
inline std::uint8_t mapGlobePackNormalComponent(double c) {
  const double packed = (c + 1.0) * 127.5 + 0.5;
  return std::uint8_t(packed > 0.0 ? (packed < 255.0 ? packed : 255.0) : 0.0);
}

template <typename Vertex>
void mapGlobeAppendTileSkirt(std::vector<Vertex>& vertices, std::size_t first, int n, double depthM,
                             double originX, double originY, double originZ) {
  if (n < 1) {
    return;
  }
  const std::size_t side = std::size_t(n) + 1;
  vertices.reserve(vertices.size() + 4 * side);
  auto hang = [&](std::size_t index) {
    Vertex vertex = vertices[first + index];
    const double gx = double(vertex.position[0]) + originX;
    const double gy = double(vertex.position[1]) + originY;
    const double gz = double(vertex.position[2]) + originZ;
    const double length = std::sqrt(gx * gx + gy * gy + gz * gz);
    if (length > 0.0) {
      vertex.position[0] = float(double(vertex.position[0]) - gx / length * depthM);
      vertex.position[1] = float(double(vertex.position[1]) - gy / length * depthM);
      vertex.position[2] = float(double(vertex.position[2]) - gz / length * depthM);
    }
    vertices.push_back(vertex);
  };
  for (std::size_t c = 0; c < side; ++c) {
    hang(c);
  }
  for (std::size_t c = 0; c < side; ++c) {
    hang(std::size_t(n) * side + c);
  }
  for (std::size_t r = 0; r < side; ++r) {
    hang(r * side);
  }
  for (std::size_t r = 0; r < side; ++r) {
    hang(r * side + std::size_t(n));
  }
}

}  // namespace velto::map
