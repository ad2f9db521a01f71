/*
 * Spreads out nodes that lie closer together than a given spacing and returns, by node id, how far
 * to shift each one. Nodes are sorted by id and binned into a grid of spacing-sized cells, near
 * pairs are merged with a union-find, and every resulting group is placed evenly on a circle
 * around its centroid. Nodes without a close neighbour get no entry, so a missing id means no
 * shift.
 */
#include <velto/map/map_node_declutter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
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
  // floor, unlike truncation, keeps cells equally wide around zero: with spacing 1, -0.5 falls in
  // cell -1 and 0.5 in cell 0. The finite check also catches a division that overflows.
  const double cell = std::floor(value / spacing);
  constexpr double kLimit = 9.0e18;
  if (!std::isfinite(cell) || cell <= -kLimit || cell >= kLimit) {
    return false;
  }
  out = static_cast<std::int64_t>(cell);
  return true;
}

// A root is its own parent. Each step relinks a node to its grandparent, which shortens later
// walks: in the chain 0, 1, 2, 3, looking up 0 leaves it pointing at 2.
std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

}  // namespace

QHash<quint32, QPointF> computeNodeDeclutterOffsets(const QList<MapNodeDeclutterInput>& nodes,
                                                    double spacing) {
  QHash<quint32, QPointF> offsets;
  // The negated comparison also rejects a NaN spacing.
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
  // Id order decides each node's place on the circle, so with distinct ids the layout does not
  // depend on the order of the input list.
  const auto byId = [](const Entry& a, const Entry& b) { return a.node.id < b.node.id; };
  if (!std::is_sorted(sorted.begin(), sorted.end(), byId)) {
    std::stable_sort(sorted.begin(), sorted.end(), byId);
  }
  const std::size_t count = sorted.size();
  if (count < 2) {
    return offsets;
  }

  // The grid: (cell, index) ordered by cell column, then row, then index, so the three cells of
  // one column around a node are one contiguous run.
  struct GridEntry {
    CellKey cell;
    std::size_t index;
  };
  std::vector<GridEntry> grid(count);
  for (std::size_t i = 0; i < count; ++i) {
    grid[i] = {sorted[i].cell, i};
  }
  const auto before = [](const CellKey& a, const CellKey& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  std::sort(grid.begin(), grid.end(), [&before](const GridEntry& a, const GridEntry& b) {
    return a.cell == b.cell ? a.index < b.index : before(a.cell, b.cell);
  });
  std::vector<std::size_t> parent(count);
  for (std::size_t i = 0; i < count; ++i) {
    parent[i] = i;
  }
  bool joined = false;
  // Visiting the nodes in grid order, the first entry of each neighbouring column's run only
  // moves forward: three cursors find them all in one pass.
  std::array<std::size_t, 3> cursor{0, 0, 0};
  for (const GridEntry& entry : grid) {
    const std::size_t k = entry.index;
    const Entry& a = sorted[k];
    // Two nodes closer than `spacing` differ by at most one cell per axis, so three columns of
    // three rows suffice. For cell (5, 8) the runs start at (4, 7), (5, 7) and (6, 7) and end at
    // row 9.
    for (std::size_t c = 0; c < 3; ++c) {
      const CellKey start{a.cell.x + static_cast<std::int64_t>(c) - 1, a.cell.y - 1};
      std::size_t& at = cursor[c];
      while (at < count && before(grid[at].cell, start)) {
        ++at;
      }
      // The scan advances g and leaves the cursor alone, because the next node may need the same
      // entries again.
      for (std::size_t g = at; g < count; ++g) {
        const GridEntry& other = grid[g];
        if (other.cell.x != start.x || other.cell.y > a.cell.y + 1) {
          break;
        }
        const std::size_t j = other.index;
        // Each pair turns up from both ends; keeping j > k handles it once and skips the node
        // itself.
        if (j <= k) {
          continue;
        }
        const double distance = std::hypot(sorted[j].node.x - a.node.x, sorted[j].node.y - a.node.y);
        if (!(distance < spacing)) {
          continue;
        }
        // Merging is transitive: with spacing 1, nodes at 0, 0.8 and 1.6 form one group although
        // the outer two are far enough apart.
        const std::size_t rootK = findRoot(parent, k);
        const std::size_t rootJ = findRoot(parent, j);
        if (rootK != rootJ) {
          parent[rootK] = rootJ;
          joined = true;
        }
      }
    }
  }
  if (!joined) {
    return offsets;
  }

  // Groups: members ordered by root, then by index (render-id order).
  std::vector<std::pair<std::size_t, std::size_t>> members;
  members.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    members.emplace_back(findRoot(parent, k), k);
  }
  std::sort(members.begin(), members.end());
  for (std::size_t begin = 0; begin < count;) {
    std::size_t end = begin + 1;
    while (end < count && members[end].first == members[begin].first) {
      ++end;
    }
    const std::size_t n = end - begin;
    if (n >= 2) {
      double cx = 0.0;
      double cy = 0.0;
      for (std::size_t m = begin; m < end; ++m) {
        cx += sorted[members[m].second].node.x;
        cy += sorted[members[m].second].node.y;
      }
      cx /= static_cast<double>(n);
      cy /= static_cast<double>(n);
      // Neighbours on the circle are 2 * radius * sin(pi / n) apart, which this sets equal to
      // `spacing`: two nodes get half the spacing as radius, six get the full spacing.
      const double radius = spacing / (2.0 * std::sin(std::numbers::pi / static_cast<double>(n)));
      for (std::size_t i = 0; i < n; ++i) {
        const double angle = static_cast<double>(i) * 2.0 * std::numbers::pi / static_cast<double>(n);
        const MapNodeDeclutterInput& node = sorted[members[begin + i].second].node;
        // The offset is target minus original position. For nodes at (0, 0) and (0.4, 0) with
        // spacing 1, the centre is 0.2 and the radius 0.5, so they move to x = 0.7 and -0.3, by
        // 0.7 and -0.7.
        offsets.insert(
            node.id, QPointF(cx + radius * std::cos(angle) - node.x, cy + radius * std::sin(angle) - node.y));
      }
    }
    begin = end;
  }
  return offsets;
}

}  // namespace velto::map
