#pragma once

// VeltoGraphLayout: a layered layout of a directed acyclic graph whose vertices are cards.
// Longest-path layers, dummy vertices on long edges, barycentre sweeps that keep the ordering
// with the fewest crossings, least-squares x placement under minimum separation, and every edge
// drawn as a chain of cubic Bezier segments. No toolkit: ids are UTF-8 byte strings.
//
// The result depends only on the set of vertices, never on their input order: every tie is
// broken by the ascending byte order of the ids.

#include <cstdint>
#include <string>
#include <vector>

namespace velto::app {

// x grows to the right, y downwards; layer 0 is at the top.
struct LayeredPoint {
  double x = 0.0;
  double y = 0.0;
};

struct LayeredVertex {
  std::string id;
  // Order is irrelevant, repeats count once, ids naming no vertex are ignored.
  std::vector<std::string> parentIds;
  double width = 0.0;
  double height = 0.0;
};

struct LayeredRoute {
  std::string fromId;
  // A start point, then (control, control, end) per cubic segment: 1 + 3k points, k >= 1.
  std::vector<LayeredPoint> points;
};

struct LayeredDag {
  bool ok = false;
  // Per input vertex, in input order: card centre relative to the drawing's top-left corner.
  std::vector<LayeredPoint> positions;
  std::vector<int> layers;
  // Per input vertex: the edges ending there, by ascending byte order of the parent id.
  std::vector<std::vector<LayeredRoute>> routes;
  double width = 0.0;
  double height = 0.0;
};

// Edge crossings between consecutive layers (dummies included) before and after the sweeps.
struct LayeredCrossings {
  std::int64_t initial = 0;
  std::int64_t final = 0;
};

// A refused graph (bad gaps, empty or repeated id, bad size, self parent, cycle, no extent)
// gives ok false with n zero positions and layers. `crossings`, when given, receives the counts
// (zeros for a graph refused before its ordering).
LayeredDag layoutLayeredDag(const std::vector<LayeredVertex>& vertices, double nodeGap, double layerGap,
                            LayeredCrossings* crossings = nullptr);

}  // namespace velto::app
