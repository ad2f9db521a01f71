#pragma once

// A bounding-volume tree over earth-centred anchor positions (median splits, leaves of at most
// 24 anchors) that answers which anchors lie inside the globe camera's widened side planes.

#include <QList>

#include <array>
#include <cstdint>

namespace velto::map {

class MapBgfxGlobeIconIndex {
public:
  static constexpr std::uint64_t kLeafSize = 24;

  // Normals point inwards: a point is inside when a·x + b·y + c·z + d ≥ −margin·|(a, b, c)| for
  // every plane. An invalid frustum culls nothing.
  struct Frustum {
    std::array<std::array<double, 4>, 4> planes{};
    double margin = 0.0;
    bool valid = false;
  };

  struct Node {
    std::array<double, 3> min{};
    std::array<double, 3> max{};
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    int left = -1;
    int right = -1;
  };

  struct QueryStats {
    std::uint64_t nodesVisited = 0;
    std::uint64_t pointsTested = 0;
  };

  // Builds the subtree of order[first, last) and returns its node's index.
  int build(std::uint64_t first, std::uint64_t last);
  void visit(int node, const Frustum& frustum, QList<std::uint64_t>& out, QueryStats& stats) const;
  // True when the point lies inside every plane within the margin.
  static bool contains(const Frustum& frustum, const std::array<double, 3>& point);
  // True when the whole box lies inside every plane within the margin.
  static bool containsBox(const Frustum& frustum, const std::array<double, 3>& min,
                          const std::array<double, 3>& max);

  QList<std::array<double, 3>> positions;
  QList<std::uint64_t> order;
  QList<Node> nodes;
};

}  // namespace velto::map
