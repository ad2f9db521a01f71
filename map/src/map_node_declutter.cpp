/*
 * Spreads out map nodes that lie closer together than a given spacing, by returning the shift that
 * takes each one to its place on a circle. Nodes with usable coordinates are sorted by id, hashed
 * into square cells as wide as the spacing, and joined into groups by union-find over neighbouring
 * cells. Each group of two or more is then laid out evenly around its centroid. Nodes without a
 * close neighbour get no entry in the result.
 */
#include <velto/map/map_node_declutter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace velto::map {
namespace {

struct CellKey {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
  std::size_t operator()(const CellKey& key) const {
    const auto x = static_cast<std::uint64_t>(key.x);
    const auto y = static_cast<std::uint64_t>(key.y);
    return static_cast<std::size_t>(x * 0x9E3779B97F4A7C15ull ^
                                    (y + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2)));
  }
};

// The cell index of a coordinate, when it is representable as a 64-bit integer with room for
// the neighbouring cells.
bool cellIndex(double value, double spacing, std::int64_t& out) {
  // Floor, not truncation, keeps the cells equally wide across zero: with spacing 10, -0.5 falls
  // in cell -1 and 0.5 in cell 0.
  const double cell = std::floor(value / spacing);
  // Just under 2^63 (about 9.22e18), so neither the cast nor the later step to an adjacent cell
  // can overflow.
  constexpr double kLimit = 9.0e18;
  if (!std::isfinite(cell) || cell <= -kLimit || cell >= kLimit) {
    return false;
  }
  out = static_cast<std::int64_t>(cell);
  return true;
}

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) {
    // Path halving: the node is pointed at its grandparent, which shortens later walks along the
    // same chain.
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

}  // namespace

QHash<quint32, QPointF> computeNodeDeclutterOffsets(const QList<MapNodeDeclutterInput>& nodes,
                                                    double spacing) {
  QHash<quint32, QPointF> offsets;
  // The negated comparison also turns away a NaN spacing, which a test for spacing <= 0.0 would
  // let through.
  if (nodes.size() < 2 || !(spacing > 0.0)) {
    return offsets;
  }
  struct Entry {
    MapNodeDeclutterInput node;
    CellKey cell;
  };
  std::vector<Entry> sorted;
  sorted.reserve(static_cast<std::size_t>(nodes.size()));
  for (const MapNodeDeclutterInput& node : nodes) {
    CellKey cell;
    if (!std::isfinite(node.x) || !std::isfinite(node.y) || !cellIndex(node.x, spacing, cell.x) ||
        !cellIndex(node.y, spacing, cell.y)) {
      continue;
    }
    sorted.push_back({node, cell});
  }
  // With the ids in order, a node's place on its circle does not depend on the order of the input
  // list.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry& a, const Entry& b) { return a.node.id < b.node.id; });
  const std::size_t count = sorted.size();
  if (count < 2) {
    return offsets;
  }

  std::unordered_map<CellKey, std::vector<std::size_t>, CellKeyHash> grid;
  grid.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    grid[sorted[i].cell].push_back(i);
  }

  std::vector<std::size_t> parent(count);
  for (std::size_t i = 0; i < count; ++i) {
    parent[i] = i;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const Entry& a = sorted[k];
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        // Two nodes closer than the spacing are at most one cell apart on each axis, so these nine
        // cells hold every possible partner.
        const auto found = grid.find(CellKey{a.cell.x + dx, a.cell.y + dy});
        if (found == grid.end()) {
          continue;
        }
        for (const std::size_t j : found->second) {
          if (j <= k) {
            continue;
          }
          const double distance = std::hypot(sorted[j].node.x - a.node.x, sorted[j].node.y - a.node.y);
          if (!(distance < spacing)) {
            continue;
          }
          const std::size_t rootK = findRoot(parent, k);
          const std::size_t rootJ = findRoot(parent, j);
          if (rootK != rootJ) {
            // Joining is transitive: with spacing 10, nodes at x = 0, 8 and 16 form one group
            // although the outer two are 16 apart.
            parent[rootK] = rootJ;
          }
        }
      }
    }
  }

  std::unordered_map<std::size_t, std::vector<std::size_t>> groups;
  std::vector<std::size_t> roots;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t root = findRoot(parent, k);
    auto& group = groups[root];
    if (group.empty()) {
      roots.push_back(root);
    }
    group.push_back(k);
  }
  for (const std::size_t root : roots) {
    const std::vector<std::size_t>& members = groups[root];
    const std::size_t n = members.size();
    if (n < 2) {
      continue;
    }
    double cx = 0.0;
    double cy = 0.0;
    for (const std::size_t m : members) {
      cx += sorted[m].node.x;
      cy += sorted[m].node.y;
    }
    cx /= static_cast<double>(n);
    cy /= static_cast<double>(n);
    // Solves the chord length 2 r sin(pi / n) = spacing for r, so neighbours on the circle end up
    // one spacing apart. With spacing 10, two nodes get radius 5 and four get about 7.07.
    const double radius = spacing / (2.0 * std::sin(std::numbers::pi / static_cast<double>(n)));
    for (std::size_t i = 0; i < n; ++i) {
      const double angle = static_cast<double>(i) * 2.0 * std::numbers::pi / static_cast<double>(n);
      const MapNodeDeclutterInput& node = sorted[members[i]].node;
      offsets.insert(node.id,
                     QPointF(cx + radius * std::cos(angle) - node.x, cy + radius * std::sin(angle) - node.y));
    }
  }
  return offsets;
}

}  // namespace velto::map
