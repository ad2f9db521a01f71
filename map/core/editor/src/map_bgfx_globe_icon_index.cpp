// The globe icons' bounding-volume tree and its frustum query.

#include <velto/map/map_bgfx_globe_icon_index.h>

#include <algorithm>
#include <cmath>

namespace velto::map {

namespace {

double signedDistance(const std::array<double, 4>& plane, double x, double y, double z) {
  return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

// Plane normals needn't have unit length. Scaling the margin by the normal's length keeps it a
// true distance: length 2 and margin 5 allow values down to -10.
double slack(const std::array<double, 4>& plane, double margin) {
  return -margin * std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
}

// The box corner farthest along the plane's normal (or nearest, when `farthest` is false).
std::array<double, 3> corner(const std::array<double, 4>& plane, const std::array<double, 3>& min,
                             const std::array<double, 3>& max, bool farthest) {
  std::array<double, 3> c{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // For a normal of (1, -1, 0) the farthest corner takes max x, min y and max z.
    const bool positive = plane[axis] >= 0.0;
    c[axis] = positive == farthest ? max[axis] : min[axis];
  }
  return c;
}

}  // namespace

bool MapBgfxGlobeIconIndex::contains(const Frustum& frustum, const std::array<double, 3>& point) {
  return std::all_of(frustum.planes.cbegin(), frustum.planes.cend(), [&](const std::array<double, 4>& plane) {
    return signedDistance(plane, point[0], point[1], point[2]) >= slack(plane, frustum.margin);
  });
}

bool MapBgfxGlobeIconIndex::containsBox(const Frustum& frustum, const std::array<double, 3>& min,
                                        const std::array<double, 3>& max) {
  return std::all_of(frustum.planes.cbegin(), frustum.planes.cend(), [&](const std::array<double, 4>& plane) {
    // If even the nearest corner is inside a plane, the whole box is.
    const std::array<double, 3> c = corner(plane, min, max, false);
    return signedDistance(plane, c[0], c[1], c[2]) >= slack(plane, frustum.margin);
  });
}

// Builds the subtree for the half-open range of `order`, which must not be empty, and returns its
// node index. The range is rearranged in place, so each node covers a contiguous run.
int MapBgfxGlobeIconIndex::build(std::uint64_t first, std::uint64_t last) {
  // Plain pointers: the lists' non-const access would check for sharing at every step.
  const std::array<double, 3>* position = positions.constData();
  std::uint64_t* entries = order.data();
  Node node;
  node.first = first;
  node.last = last;
  node.min = position[entries[first]];
  node.max = node.min;
  for (std::uint64_t i = first; i < last; ++i) {
    const std::array<double, 3>& p = position[entries[i]];
    for (std::size_t axis = 0; axis < 3; ++axis) {
      node.min[axis] = std::min(node.min[axis], p[axis]);
      node.max[axis] = std::max(node.max[axis], p[axis]);
    }
  }
  const int index = static_cast<int>(nodes.size());
  nodes.append(node);
  // A leaf gets no children; visit recognises it by its negative left index.
  if (last - first <= kLeafSize) {
    return index;
  }
  const double ex = node.max[0] - node.min[0];
  const double ey = node.max[1] - node.min[1];
  const double ez = node.max[2] - node.min[2];
  std::size_t axis = 2;
  if (ex >= ey && ex >= ez) {
    axis = 0;
  } else if (ey >= ez) {
    axis = 1;
  }
  const std::uint64_t mid = first + (last - first) / 2;
  // Splits at the median of the longest side, which keeps the halves even whatever the spread.
  // Equal coordinates are ordered by index, so the split is well defined when icons coincide.
  std::nth_element(entries + first, entries + mid, entries + last, [&](std::uint64_t a, std::uint64_t b) {
    const double pa = position[a][axis];
    const double pb = position[b][axis];
    return pa < pb || (pa == pb && a < b);
  });
  const int left = build(first, mid);
  const int right = build(mid, last);
  // Written by index after both calls, since the recursion appends to `nodes` and may move its
  // storage.
  nodes[index].left = left;
  nodes[index].right = right;
  return index;
}

void MapBgfxGlobeIconIndex::visit(int node, const Frustum& frustum, QList<std::uint64_t>& out,
                                  QueryStats& stats) const {
  // Recurses into the left child and loops on to the right one, which saves a call per level.
  while (node >= 0) {
    ++stats.nodesVisited;
    const Node& current = nodes[node];
    // An invalid frustum culls nothing, so every icon below the node is returned.
    if (frustum.valid) {
      for (const std::array<double, 4>& plane : frustum.planes) {
        const std::array<double, 3> c = corner(plane, current.min, current.max, true);
        // If the farthest corner is outside one plane, the whole box is, and the subtree is
        // dropped. A box that passes may still lie partly outside, so the leaf tests each point
        // again.
        if (signedDistance(plane, c[0], c[1], c[2]) < slack(plane, frustum.margin)) {
          return;
        }
      }
    }
    if (current.left >= 0) {
      visit(current.left, frustum, out, stats);
      node = current.right;
      continue;
    }
    for (std::uint64_t i = current.first; i < current.last; ++i) {
      ++stats.pointsTested;
      const std::uint64_t anchor = order[static_cast<qsizetype>(i)];
      if (!frustum.valid || contains(frustum, positions[static_cast<qsizetype>(anchor)])) {
        out.append(anchor);
      }
    }
    return;
  }
}

}  // namespace velto::map
