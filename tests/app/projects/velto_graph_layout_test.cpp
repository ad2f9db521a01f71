// The layered layout: the worked examples, the refusals, and seeded random DAGs checked against
// independent oracles (longest paths, brute-force crossing pairs read back from the drawn routes).

#include <velto/app/projects_client/velto_graph_layout.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>
#include "test_numbers.h"

using velto::app::LayeredCrossings;
using velto::app::LayeredDag;
using velto::app::LayeredPoint;
using velto::app::LayeredRoute;
using velto::app::LayeredVertex;
using velto::app::layoutLayeredDag;

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
using velto::test::kInf;

// The default size gives the numbers used throughout: half a card is 112 wide and 42 high. Parents
// are named by id and may be missing from the input.
LayeredVertex card(std::string id, std::vector<std::string> parents = {}, double w = 224, double h = 84) {
  return {std::move(id), std::move(parents), w, h};
}

std::size_t indexOf(const std::vector<LayeredVertex>& vertices, const std::string& id) {
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (vertices[i].id == id) {
      return i;
    }
  }
  // A failure is recorded and index 0 returned, so the calling test runs on and reports its other
  // checks too.
  ADD_FAILURE() << "no vertex " << id;
  return 0;
}

struct Refusal {
  const char* name;
  std::vector<LayeredVertex> vertices;
  double nodeGap;
  double layerGap;
};

TEST(VeltoGraphLayoutTest, RefusedGraphsGiveZeroEntries) {
  // Each case breaks one rule and keeps the other arguments ordinary. The empty graph shows that
  // the gaps are checked even with nothing to place: a layer gap of 0.5 is refused, while the
  // random graphs below are accepted with exactly 1.
  const Refusal cases[] = {
      {"empty with a layer gap below 1", {}, 48, 0.5},
      {"NaN node gap", {card("A")}, kNan, 80},
      {"NaN layer gap", {card("A")}, 48, kNan},
      {"negative node gap", {card("A")}, -1, 80},
      {"infinite layer gap", {card("A")}, 48, kInf},
      {"own parent", {card("A", {"A"})}, 48, 80},
      {"two-cycle", {card("A", {"B"}), card("B", {"A"})}, 48, 80},
      {"three-cycle off a root",
       {card("R"), card("A", {"R", "C"}), card("B", {"A"}), card("C", {"B"})},
       48,
       80},
      {"repeated id", {card("A"), card("A")}, 48, 80},
      {"empty id", {card("A"), card("")}, 48, 80},
      {"zero width", {card("A", {}, 0, 84)}, 48, 80},
      {"infinite height", {card("A", {}, 224, kInf)}, 48, 80},
      {"NaN width", {card("A", {}, kNan, 84)}, 48, 80},
      // Three cards this wide side by side overflow the drawing's extent, after routes exist.
      {"no finite extent",
       {card("A"), card("B", {"A"}, 1e308, 84), card("C", {"A"}, 1e308, 84), card("D", {"A"}, 1e308, 84)},
       48,
       80},
      // The straight piece between two bands, twice its height overflowing in its control point.
      {"layer gap beyond half the largest double", {card("A"), card("B", {"A"})}, 48, 1e308},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    const LayeredDag dag = layoutLayeredDag(c.vertices, c.nodeGap, c.layerGap);
    EXPECT_FALSE(dag.ok);
    EXPECT_EQ(dag.width, 0.0);
    EXPECT_EQ(dag.height, 0.0);
    // A refusal still gives one entry per vertex, so a caller can index the result by vertex
    // without looking at `ok` first. These are asserted because the loop below indexes all three
    // lists.
    ASSERT_EQ(dag.positions.size(), c.vertices.size());
    ASSERT_EQ(dag.layers.size(), c.vertices.size());
    ASSERT_EQ(dag.routes.size(), c.vertices.size());
    // The entries must be zero even where the refusal comes late, as with the overflowing extent:
    // no half-finished coordinates may stay behind.
    for (std::size_t i = 0; i < c.vertices.size(); ++i) {
      EXPECT_EQ(dag.positions[i].x, 0.0);
      EXPECT_EQ(dag.positions[i].y, 0.0);
      EXPECT_EQ(dag.layers[i], 0);
      EXPECT_TRUE(dag.routes[i].empty());
    }
  }
}

// The expected centre of one card, not its corner: a lone 224 by 84 card has its centre at 112,
// 42.
struct Placed {
  std::string id;
  double x;
  double y;
  int layer;
};

struct Example {
  const char* name;
  std::vector<LayeredVertex> vertices;
  std::vector<Placed> expected;
  double width;
  double height;
  std::map<std::string, std::vector<std::string>> routeParents;  // child -> drawn parents in order
  std::int64_t initialCrossings = 0;
};

TEST(VeltoGraphLayoutTest, WorkedExamples) {
  // With gaps of 48 and 80, a second layer has its centre at 84 + 80 + 42 = 206 and the drawing is
  // 84 + 80 + 84 = 248 high. A second card in a layer has its centre at 224 + 48 + 112 = 384, and
  // two cards are 224 + 48 + 224 = 496 wide.
  const Example cases[] = {
      {"no vertices", {}, {}, 0, 0, {}},
      {"one card", {card("A")}, {{"A", 112, 42, 0}}, 224, 84, {{"A", {}}}},
      {"parent and child",
       {card("B", {"A"}), card("A")},
       {{"A", 112, 42, 0}, {"B", 112, 206, 1}},
       224,
       248,
       {{"B", {"A"}}}},
      {"unknown parent is ignored, a repeated one drawn once",
       {card("A", {"gone"}), card("B", {"A", "A"})},
       {{"A", 112, 42, 0}, {"B", 112, 206, 1}},
       224,
       248,
       {{"A", {}}, {"B", {"A"}}}},
      // Initially A, B over C, D: one crossing; the first down sweep puts D before C.
      {"crossing removed by the first sweep",
       {card("A"), card("B"), card("C", {"B"}), card("D", {"A"})},
       {{"A", 112, 42, 0}, {"B", 384, 42, 0}, {"D", 112, 206, 1}, {"C", 384, 206, 1}},
       496,
       248,
       {{"C", {"B"}}, {"D", {"A"}}},
       1},
  };
  for (const Example& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from -1 shows that the layout writes both counts; a zero left untouched would look
    // like a correct result.
    LayeredCrossings crossings{-1, -1};
    const LayeredDag dag = layoutLayeredDag(c.vertices, 48, 80, &crossings);
    ASSERT_TRUE(dag.ok);
    EXPECT_DOUBLE_EQ(dag.width, c.width);
    EXPECT_DOUBLE_EQ(dag.height, c.height);
    EXPECT_EQ(crossings.final, 0);
    EXPECT_EQ(crossings.initial, c.initialCrossings);
    // Looked up by id because the expected order need not be the input order: one case lists the
    // child before its parent.
    for (const Placed& p : c.expected) {
      const std::size_t i = indexOf(c.vertices, p.id);
      EXPECT_DOUBLE_EQ(dag.positions[i].x, p.x) << p.id;
      EXPECT_DOUBLE_EQ(dag.positions[i].y, p.y) << p.id;
      EXPECT_EQ(dag.layers[i], p.layer) << p.id;
    }
    // Only the children named in the case are checked. An empty parent list states that the card
    // has no routes, as for the one whose parent is unknown.
    for (const auto& [child, parents] : c.routeParents) {
      const auto& routes = dag.routes[indexOf(c.vertices, child)];
      ASSERT_EQ(routes.size(), parents.size()) << child;
      for (std::size_t k = 0; k < parents.size(); ++k) {
        EXPECT_EQ(routes[k].fromId, parents[k]);
      }
    }
  }
}

TEST(VeltoGraphLayoutTest, StraightEdgeIsAVerticalCubic) {
  const LayeredDag dag = layoutLayeredDag({card("A"), card("B", {"A"})}, 48, 80);
  ASSERT_TRUE(dag.ok);
  // From the parent's bottom at 84 to the child's top at 84 + 80 = 164, with the control points at
  // one and two thirds of the gap, about 110.67 and 137.33.
  const std::vector<LayeredPoint> expected{
      {112, 84}, {112, 84 + 80.0 / 3}, {112, 84 + 160.0 / 3}, {112, 164}};
  const auto& points = dag.routes[1].at(0).points;
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i].x, expected[i].x);
    EXPECT_DOUBLE_EQ(points[i].y, expected[i].y);
  }
}

TEST(VeltoGraphLayoutTest, LongEdgePassesStraightThroughDummyBands) {
  // A chain A-B-C-D plus A-D: the second edge spans three layers over two dummies.
  const std::vector<LayeredVertex> vertices{card("A"), card("B", {"A"}), card("C", {"B"}),
                                            card("D", {"C", "A"})};
  const LayeredDag dag = layoutLayeredDag(vertices, 48, 80);
  ASSERT_TRUE(dag.ok);
  EXPECT_EQ(dag.layers[3], 3);
  const auto& routes = dag.routes[3];
  ASSERT_EQ(routes.size(), 2u);
  // A comes first although D lists C before it: the routes do not follow the order of the parent
  // list.
  EXPECT_EQ(routes[0].fromId, "A");
  const auto& points = routes[0].points;
  // Three gaps and two dummy bands make five cubic pieces. Neighbouring pieces share an end point,
  // so there are 5 * 3 + 1 = 16 points.
  ASSERT_EQ(points.size(), 16u);
  // Segments 2 and 4 cross the dummy bands of layers 1 and 2 vertically, band top to bottom.
  for (const int segment : {1, 3}) {
    // Segments count from zero here, and segment s starts at point 3 * s: segment 1 runs from
    // point 3 to 6, segment 3 from point 9 to 12.
    const LayeredPoint& from = points[std::size_t(3 * segment)];
    const LayeredPoint& to = points[std::size_t(3 * segment + 3)];
    EXPECT_DOUBLE_EQ(from.x, to.x);
    EXPECT_DOUBLE_EQ(to.y - from.y, 84.0);
    // The dummy band starts level with the top of the real card in the same layer: B for segment
    // 1, C for segment 3, each 42 above its centre.
    EXPECT_DOUBLE_EQ(from.y, dag.positions[std::size_t(segment == 1 ? 1 : 2)].y - 42);
  }
  EXPECT_DOUBLE_EQ(points.back().y, dag.positions[3].y - 42);
}

TEST(VeltoGraphLayoutTest, LowCardGetsVerticalPiecesInItsBand) {
  // H (70 high) shares layer 1 with B (84 high): 7 of band above and below its card.
  const std::vector<LayeredVertex> vertices{card("A"), card("B", {"A"}), card("H", {"A"}, 196, 70),
                                            card("C", {"H"})};
  const LayeredDag dag = layoutLayeredDag(vertices, 48, 80);
  ASSERT_TRUE(dag.ok);
  const LayeredPoint h = dag.positions[2];
  const auto& into = dag.routes[2].at(0).points;
  // Two pieces, 2 * 3 + 1 points: the curve across the gap down to the band's top, then a vertical
  // piece of (84 - 70) / 2 = 7 down to the card.
  ASSERT_EQ(into.size(), 7u);
  EXPECT_DOUBLE_EQ(into[3].y, h.y - 42);
  EXPECT_DOUBLE_EQ(into[6].y, h.y - 35);
  EXPECT_DOUBLE_EQ(into[3].x, into[6].x);
  const auto& out = dag.routes[3].at(0).points;
  ASSERT_EQ(out.size(), 7u);
  // On the way out the order is reversed: first the vertical piece from the card's bottom, 35
  // below its centre, to the band's bottom at 42, then the curve to C.
  EXPECT_DOUBLE_EQ(out[0].y, h.y + 35);
  EXPECT_DOUBLE_EQ(out[3].y, h.y + 42);
  EXPECT_DOUBLE_EQ(out[0].x, out[3].x);
}

// --- Seeded random DAGs -------------------------------------------------------------------

int rounds() {
  // The variable multiplies the number of rounds: unset gives 12 and "5" gives 60. Zero, a
  // negative number or text that is no number counts as 1, so the random test cannot run with no
  // rounds at all.
  const char* text = std::getenv("VELTO_TEST_ROUNDS");
  const int factor = text != nullptr ? std::max(1, std::atoi(text)) : 1;
  return 12 * factor;
}

std::vector<LayeredVertex> randomDag(std::mt19937& random) {
  const int n = std::uniform_int_distribution<int>(1, 300)(random);
  const double sizes[][2] = {{224, 84}, {196, 70}, {30, 12}, {224, 120}};
  std::vector<LayeredVertex> vertices;
  for (int i = 0; i < n; ++i) {
    // Ids of mixed lengths with shared prefixes exercise the byte order.
    std::string id =
        std::to_string(std::uniform_int_distribution<int>(0, 99)(random)) + "/" + std::to_string(i);
    const auto& size = sizes[std::uniform_int_distribution<int>(0, 3)(random)];
    LayeredVertex v{id, {}, size[0], size[1]};
    // The first vertex has nothing before it, so it gets no parents; the span below would be zero.
    const int parentCount = i == 0 ? 0 : std::uniform_int_distribution<int>(0, 3)(random);
    for (int k = 0; k < parentCount; ++k) {
      // A quarter of the parents may lie anywhere before the vertex, the rest among the last six.
      // For i = 10 and a span of 6, the parent is 9 minus 0 to 5, that is 4 to 9. It is always
      // earlier than the vertex, which keeps the graph free of cycles. The same parent may be
      // drawn twice.
      const int span = std::min(i, random() % 4 == 0 ? i : 6);
      const int parent = i - 1 - std::uniform_int_distribution<int>(0, span - 1)(random);
      v.parentIds.push_back(vertices[std::size_t(parent)].id);
    }
    // About one vertex in ten also names a parent that matches no id, as generated ids contain a
    // slash. The layout has to ignore it.
    if (random() % 10 == 0) {
      v.parentIds.push_back("not loaded");
    }
    vertices.push_back(std::move(v));
  }
  return vertices;
}

std::vector<int> longestPathLayers(const std::vector<LayeredVertex>& vertices) {
  // Parents always come earlier in the generated input.
  std::map<std::string, int> layerOf;
  std::vector<int> layers;
  for (const LayeredVertex& v : vertices) {
    // A card without known parents stays in layer 0; any other lies one below its deepest parent.
    // With parents in layers 0 and 2 it goes to layer 3.
    int layer = 0;
    for (const std::string& parent : v.parentIds) {
      const auto found = layerOf.find(parent);
      if (found != layerOf.end()) {
        layer = std::max(layer, found->second + 1);
      }
    }
    layerOf[v.id] = layer;
    layers.push_back(layer);
  }
  return layers;
}

// Links between consecutive layers read back from the routes: a piece that starts on a band's
// bottom line and ends on the next band's top line.
std::int64_t bruteForceCrossings(const std::vector<LayeredVertex>& vertices, const LayeredDag& dag) {
  std::map<int, double> centre;
  std::map<int, double> band;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // Overwriting is fine because the cards of one layer share their centre line, which the random
    // test checks for itself.
    centre[dag.layers[i]] = dag.positions[i].y;
    // A band is as high as the highest card in its layer. A layer seen for the first time starts
    // from the zero that the map creates.
    band[dag.layers[i]] = std::max(band[dag.layers[i]], vertices[i].height);
  }
  struct Link {
    double upper;
    double lower;
  };
  std::map<int, std::vector<Link>> gaps;
  // The coordinates are sums of gaps and halves, so they are compared with a small tolerance. It
  // lies far below the smallest layer gap used, 1, so neighbouring lines cannot be mistaken for
  // each other.
  const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
  for (const auto& routes : dag.routes) {
    for (const LayeredRoute& route : routes) {
      // Pieces share their end points, so every third point is one; the two between them are
      // control points and are skipped.
      for (std::size_t k = 0; k + 3 < route.points.size(); k += 3) {
        const LayeredPoint& from = route.points[k];
        const LayeredPoint& to = route.points[k + 3];
        for (const auto& [layer, y] : centre) {
          // The count is tested first, because indexing the map for a layer below the last one
          // would create it. Vertical pieces inside a band do not run from one band's bottom to
          // the next band's top, so they match no gap and are not counted.
          if (centre.count(layer + 1) != 0 && near(from.y, y + band[layer] / 2) &&
              near(to.y, centre[layer + 1] - band[layer + 1] / 2)) {
            gaps[layer].push_back({from.x, to.x});
          }
        }
      }
    }
  }
  std::int64_t total = 0;
  for (const auto& [layer, links] : gaps) {
    for (std::size_t a = 0; a < links.size(); ++a) {
      for (std::size_t b = a + 1; b < links.size(); ++b) {
        // Two links cross when their order at the top is the reverse of that at the bottom. From
        // 112 to 384 and from 384 to 112 gives -272 * 272, below zero. Links that share an end
        // give zero and do not count.
        if ((links[a].upper - links[b].upper) * (links[a].lower - links[b].lower) < 0) {
          ++total;
        }
      }
    }
  }
  return total;
}

// Compares two layouts of the same graph whose vertices may be in a different order. Vertices are
// paired by id, while the routes of a vertex must come in the same order in both. Numbers are
// compared exactly, without a tolerance, since reordering the input must not change even the last
// bit.
void expectSameLayout(const std::vector<LayeredVertex>& a, const LayeredDag& da,
                      const std::vector<LayeredVertex>& b, const LayeredDag& db) {
  ASSERT_EQ(da.ok, db.ok);
  EXPECT_EQ(da.width, db.width);
  EXPECT_EQ(da.height, db.height);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t j = indexOf(b, a[i].id);
    EXPECT_EQ(da.positions[i].x, db.positions[j].x);
    EXPECT_EQ(da.positions[i].y, db.positions[j].y);
    EXPECT_EQ(da.layers[i], db.layers[j]);
    ASSERT_EQ(da.routes[i].size(), db.routes[j].size());
    for (std::size_t r = 0; r < da.routes[i].size(); ++r) {
      EXPECT_EQ(da.routes[i][r].fromId, db.routes[j][r].fromId);
      ASSERT_EQ(da.routes[i][r].points.size(), db.routes[j][r].points.size());
      for (std::size_t p = 0; p < da.routes[i][r].points.size(); ++p) {
        EXPECT_EQ(da.routes[i][r].points[p].x, db.routes[j][r].points[p].x);
        EXPECT_EQ(da.routes[i][r].points[p].y, db.routes[j][r].points[p].y);
      }
    }
  }
}

TEST(VeltoGraphLayoutTest, RandomDagsHoldTheLayoutRules) {
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE(round);
    // The seed depends on the round alone, so the round number in the failure trace is enough to
    // build the same graph again.
    std::mt19937 random(std::uint32_t(7919 * round + 1));
    const std::vector<LayeredVertex> vertices = randomDag(random);
    // Some rounds use the tightest gaps: cards that may touch, and layers only 1 apart. Round 0
    // has both at once.
    const double nodeGap = round % 3 == 0 ? 0.0 : 48.0;
    const double layerGap = round % 4 == 0 ? 1.0 : 80.0;
    LayeredCrossings crossings;
    const LayeredDag dag = layoutLayeredDag(vertices, nodeGap, layerGap, &crossings);
    ASSERT_TRUE(dag.ok);

    EXPECT_EQ(dag.layers, longestPathLayers(vertices));

    std::map<int, std::vector<std::size_t>> rows;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      rows[dag.layers[i]].push_back(i);
    }
    for (auto& [layer, row] : rows) {
      // Sorted by position, so that comparing direct neighbours is enough to rule out an overlap
      // anywhere in the layer.
      std::sort(row.begin(), row.end(),
                [&](auto a, auto b) { return dag.positions[a].x < dag.positions[b].x; });
      for (std::size_t k = 0; k + 1 < row.size(); ++k) {
        const std::size_t a = row[k];
        const std::size_t b = row[k + 1];
        // The free space from the right edge of one card to the left edge of the next. It may be
        // wider than the node gap but not narrower, apart from rounding.
        const double gap =
            (dag.positions[b].x - vertices[b].width / 2) - (dag.positions[a].x + vertices[a].width / 2);
        EXPECT_GE(gap, nodeGap - 1e-6) << "layer " << layer;
        EXPECT_EQ(dag.positions[a].y, dag.positions[b].y);
      }
    }

    for (std::size_t i = 0; i < vertices.size(); ++i) {
      for (const LayeredRoute& route : dag.routes[i]) {
        const std::size_t parent = indexOf(vertices, route.fromId);
        ASSERT_GE(route.points.size(), 4u);
        // A chain of n cubic pieces has 3 * n + 1 points, so the remainder is 1.
        EXPECT_EQ(route.points.size() % 3, 1u);
        // A route leaves the parent at the middle of its bottom edge and arrives at the middle of
        // the child's top edge, using each card's own height and not the band's.
        EXPECT_NEAR(route.points.front().x, dag.positions[parent].x, 1e-9);
        EXPECT_NEAR(route.points.front().y, dag.positions[parent].y + vertices[parent].height / 2, 1e-9);
        EXPECT_NEAR(route.points.back().x, dag.positions[i].x, 1e-9);
        EXPECT_NEAR(route.points.back().y, dag.positions[i].y - vertices[i].height / 2, 1e-9);
      }
    }

    EXPECT_LE(crossings.final, crossings.initial);
    // The reported count is checked against the drawing itself, so both a wrong counter and routes
    // that do not follow the chosen order would show up here.
    EXPECT_EQ(crossings.final, bruteForceCrossings(vertices, dag));

    std::vector<LayeredVertex> shuffled = vertices;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // The parent lists are shuffled as well as the vertices: the result has to depend on ids,
    // edges and sizes, never on the order in which they are given.
    for (LayeredVertex& v : shuffled) {
      std::shuffle(v.parentIds.begin(), v.parentIds.end(), random);
    }
    expectSameLayout(vertices, dag, shuffled, layoutLayeredDag(shuffled, nodeGap, layerGap));
  }
}

// Two layers: `roots` roots over `children` children of up to `maxParents` random parents each.
// Ids sort as the input order, so the initial ordering is known and its crossings are counted
// here pair by pair; with one parent each, the first down sweep must give the final order, the
// children sorted by their parent's position and in id order among one parent's children.
struct WideLayer {
  const char* name;
  int roots;
  int children;
  int maxParents;
};

TEST(VeltoGraphLayoutTest, WideLayersCountAndSortLikeTheirOracles) {
  const WideLayer cases[] = {
      {"32 children of one parent each", 16, 32, 1},
      {"100 children, more than 64 in a layer", 16, 100, 1},
      {"300 children of one or two parents", 40, 300, 2},
      {"40 children of up to 6 parents", 12, 40, 6},
      {"300 children of up to 6 parents", 30, 300, 6},
  };
  for (const WideLayer& c : cases) {
    SCOPED_TRACE(c.name);
    // The seed is built from the case's own numbers, so adding or moving a case leaves the graphs
    // of the others as they are.
    std::mt19937 random(std::uint32_t(c.roots * 1000 + c.children + c.maxParents));
    std::vector<LayeredVertex> vertices;
    const auto name = [](char kind, int i) {
      std::string digits = std::to_string(i);
      // Padding to four digits makes byte order equal to number order: S0002 sorts before S0010,
      // whereas S10 would sort before S2. The numbers must stay below 10000.
      return std::string(1, kind) + std::string(4 - digits.size(), '0') + digits;
    };
    for (int r = 0; r < c.roots; ++r) {
      vertices.push_back(card(name('R', r)));
    }
    std::vector<std::vector<int>> parentsOf;
    for (int k = 0; k < c.children; ++k) {
      const int count = std::uniform_int_distribution<int>(1, c.maxParents)(random);
      std::vector<int> parents;
      // Draws again until the parents are distinct, because a repeated parent would be drawn once
      // and spoil the count below. This ends only if a case has at least as many roots as
      // `maxParents`.
      while (int(parents.size()) < count) {
        const int p = std::uniform_int_distribution<int>(0, c.roots - 1)(random);
        if (std::find(parents.begin(), parents.end(), p) == parents.end()) {
          parents.push_back(p);
        }
      }
      LayeredVertex child = card(name('S', k));
      for (const int p : parents) {
        child.parentIds.push_back(name('R', p));
      }
      vertices.push_back(child);
      parentsOf.push_back(parents);
    }
    std::int64_t initial = 0;
    for (int a = 0; a < c.children; ++a) {
      for (int b = a + 1; b < c.children; ++b) {
        for (const int pa : parentsOf[std::size_t(a)]) {
          for (const int pb : parentsOf[std::size_t(b)]) {
            // Child a stands left of child b, so their links cross only when a's parent stands to
            // the right of b's. If a hangs on root 3 and b on roots 1 and 5, that is one crossing.
            // A shared parent gives none.
            initial += pa > pb ? 1 : 0;
          }
        }
      }
    }
    LayeredCrossings crossings;
    const LayeredDag dag = layoutLayeredDag(vertices, 48, 80, &crossings);
    ASSERT_TRUE(dag.ok);
    EXPECT_EQ(crossings.initial, initial);
    EXPECT_LE(crossings.final, crossings.initial);
    EXPECT_EQ(crossings.final, bruteForceCrossings(vertices, dag));
    if (c.maxParents == 1) {
      std::vector<int> expected(std::size_t(c.children));
      std::iota(expected.begin(), expected.end(), 0);
      // The sort is stable, so children of the same parent keep their id order, as the layout is
      // expected to do.
      std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return parentsOf[std::size_t(a)][0] < parentsOf[std::size_t(b)][0];
      });
      std::vector<int> shown = expected;
      std::sort(shown.begin(), shown.end(), [&](int a, int b) {
        // The roots were added first, so child number a is vertex `roots + a`.
        return dag.positions[std::size_t(c.roots + a)].x < dag.positions[std::size_t(c.roots + b)].x;
      });
      EXPECT_EQ(shown, expected);
      // With one parent each and the children sorted by it, no two links can cross.
      EXPECT_EQ(crossings.final, 0);
    }
  }
}

// --- Recorded layouts ----------------------------------------------------------------------
// Every bit of a layout (positions, layers, sizes, crossing counts, every route point) folded
// into one number per graph shape, recorded from the straightforward layout before its bounds,
// sweeps, routes and numbering were reworked for speed: a rework must give the same drawing bit
// for bit. The shapes come from a fixed sequence, not the standard distributions, so that they
// are the same with every standard library.

std::uint64_t mixed(std::uint64_t hash, std::uint64_t value) {
  for (int byte = 0; byte < 8; ++byte) {
    // Folds the value in byte by byte, lowest first. Shifting instead of reading memory gives the
    // same result on machines of either byte order. Each step builds on the previous hash, so the
    // order of the calls matters as well as the values.
    hash = (hash ^ ((value >> (8 * byte)) & 0xff)) * 1099511628211ull;
  }
  return hash;
}

std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  // Copies the bits, so values that compare equal but differ in their bits, such as 0.0 and -0.0,
  // give different fingerprints.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::uint64_t fingerprint(const LayeredDag& dag, const LayeredCrossings& crossings) {
  std::uint64_t hash = 14695981039346656037ull;
  hash = mixed(hash, dag.ok ? 1 : 0);
  hash = mixed(hash, bitsOf(dag.width));
  hash = mixed(hash, bitsOf(dag.height));
  hash = mixed(hash, std::uint64_t(crossings.initial));
  hash = mixed(hash, std::uint64_t(crossings.final));
  // Vertices are folded in input order, so reordering a shape's vertices changes its number even
  // if the drawing stays the same.
  for (std::size_t i = 0; i < dag.positions.size(); ++i) {
    hash = mixed(hash, bitsOf(dag.positions[i].x));
    hash = mixed(hash, bitsOf(dag.positions[i].y));
    hash = mixed(hash, std::uint64_t(dag.layers[i]));
    for (const LayeredRoute& route : dag.routes[i]) {
      for (const char c : route.fromId) {
        // Taken as an unsigned byte first: where char is signed, a byte above 0x7f would otherwise
        // be widened with its sign and change the number from platform to platform.
        hash = mixed(hash, std::uint64_t(std::uint8_t(c)));
      }
      for (const LayeredPoint& point : route.points) {
        hash = mixed(hash, bitsOf(point.x));
        hash = mixed(hash, bitsOf(point.y));
      }
    }
  }
  return hash;
}

// A fixed sequence, the same everywhere (the standard distributions are not).
struct Lcg {
  std::uint64_t state;
  int below(int bound) {
    // The unsigned multiplication and addition wrap around by definition, which keeps the sequence
    // equal on every platform.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Uses the upper 31 bits, as the low bits of such a sequence repeat after short periods. The
    // result lies from 0 to bound - 1, so the bound must be positive.
    return int((state >> 33) % std::uint64_t(bound));
  }
};

// One letter and a number: `longAndUtf8Ids` reads the number back from the second character on, so
// the form must stay.
std::string rev(std::size_t i) {
  return "r" + std::to_string(i);
}

std::vector<LayeredVertex> linearHistory(int count) {
  std::vector<LayeredVertex> vertices;
  for (int i = 0; i < count; ++i) {
    vertices.push_back(card(rev(std::size_t(i)),
                            i == 0 ? std::vector<std::string>{} : std::vector{rev(std::size_t(i - 1))}));
  }
  return vertices;
}

// A project's history: a main line taking every fifth revision and `branches` side branches
// worked in turn, one merged into the main line every `mergeEvery` revisions (merges into the
// main line only when `merges`), each merged branch restarting from the merge.
std::vector<LayeredVertex> branchedHistory(int revisions, int branches, int mergeEvery, bool merges) {
  std::vector<LayeredVertex> vertices;
  // Slot 0 is the main line and slots 1 to `branches` are the side branches. An empty string marks
  // a branch that has not started.
  std::vector<std::string> tips(std::size_t(branches) + 1);
  const auto commit = [&](std::vector<std::string> parents) {
    // The id is the vertex's own index, so ids are unique and each parent stands before its
    // children.
    vertices.push_back(card(rev(vertices.size()), std::move(parents)));
    return vertices.back().id;
  };
  tips[0] = commit({});
  int nextMerged = 1;
  for (int k = 1; k < revisions; ++k) {
    // Without merges the test stops at the flag, and `mergeEvery` has no effect.
    if (merges && k % mergeEvery == 0) {
      std::vector<std::string> parents{tips[0]};
      // A branch that has not started has nothing to merge, so this revision then has the main
      // line as its only parent.
      if (!tips[std::size_t(nextMerged)].empty()) {
        parents.push_back(tips[std::size_t(nextMerged)]);
      }
      tips[0] = commit(parents);
      tips[std::size_t(nextMerged)] = tips[0];
      // Goes round the slots from 1 to `branches`, leaving out the main line: with four branches
      // 1, 2, 3, 4 and then 1 again.
      nextMerged = nextMerged % branches + 1;
      continue;
    }
    // With 12 branches, revision 15 goes to the main line and revision 13 to slot 1 + 13 % 12 = 2.
    // The reference stays valid because `tips` never grows after it is made.
    std::string& tip = tips[std::size_t(k % 5 == 0 ? 0 : 1 + k % branches)];
    // A branch's first revision forks off the main line's tip as it is at that moment; later ones
    // follow the branch's own tip.
    tip = commit({tip.empty() ? tips[0] : tip});
  }
  return vertices;
}

// Merges of three to six parents from lines forked off one root.
std::vector<LayeredVertex> octopusHistory() {
  std::vector<LayeredVertex> vertices{card("root")};
  Lcg lcg{11};
  std::vector<std::string> tips(6, "root");
  for (int k = 0; k < 160; ++k) {
    // Drawn in every step, also for a merge that does not use it. Moving it below the merge would
    // shift the sequence and so change the recorded shape.
    const std::size_t line = std::size_t(lcg.below(6));
    if (k % 17 == 16) {
      std::vector<std::string> parents;
      // Three to six lines, taken from the first one on. Lines joined by an earlier merge may
      // still share a tip, so a merge can name the same parent more than once.
      const int count = 3 + lcg.below(4);
      for (int p = 0; p < count; ++p) {
        parents.push_back(tips[std::size_t(p)]);
      }
      vertices.push_back(card("m" + std::to_string(k), parents));
      // The merged lines all go on from the merge; the others keep their own tips.
      std::fill(tips.begin(), tips.begin() + count, vertices.back().id);
      continue;
    }
    vertices.push_back(card("c" + std::to_string(k), {tips[line]}));
    tips[line] = vertices.back().id;
  }
  return vertices;
}

// Three unrelated histories, single cards among them.
std::vector<LayeredVertex> disconnectedHistories() {
  std::vector<LayeredVertex> vertices;
  for (const char* project : {"a", "b", "c"}) {
    // Histories a and c have 70 revisions and b has 30; only c has no merges.
    for (LayeredVertex v : branchedHistory(project[0] == 'b' ? 30 : 70, 4, 9, project[0] != 'c')) {
      // Each history counts its ids from r0 again, so without the prefix the three would collide.
      // The parents need the same prefix, or their edges would be lost as unknown parents.
      v.id = project + v.id;
      for (std::string& parent : v.parentIds) {
        parent = project + parent;
      }
      vertices.push_back(std::move(v));
    }
  }
  for (int i = 0; i < 5; ++i) {
    vertices.push_back(card("single" + std::to_string(i)));
  }
  return vertices;
}

// Cards of several widths and heights, so that low cards draw vertical pieces in their bands.
std::vector<LayeredVertex> mixedSizes() {
  std::vector<LayeredVertex> vertices = branchedHistory(240, 7, 13, true);
  const double sizes[][2] = {{224, 84}, {196, 70}, {30, 12}, {224, 120}, {400, 20}};
  Lcg lcg{5};
  for (LayeredVertex& v : vertices) {
    // Sizes are dealt out after the history is built and from a sequence of their own, so they do
    // not affect which edges exist.
    const auto& size = sizes[lcg.below(5)];
    v.width = size[0];
    v.height = size[1];
  }
  return vertices;
}

// Layers of more than 64 and more than 256 nodes, children of up to five parents, unknown
// parents among them.
std::vector<LayeredVertex> wideLayers() {
  std::vector<LayeredVertex> vertices;
  Lcg lcg{3};
  for (int i = 0; i < 90; ++i) {
    vertices.push_back(card("p" + std::to_string(i)));
  }
  for (int i = 0; i < 300; ++i) {
    // Every card in this layer names the unknown parent first. The random parents after it may
    // repeat, so the number of routes can be lower than the length of the list.
    std::vector<std::string> parents{"gone"};
    const int count = 1 + lcg.below(5);
    for (int p = 0; p < count; ++p) {
      parents.push_back("p" + std::to_string(lcg.below(90)));
    }
    vertices.push_back(card("q" + std::to_string(i), parents));
  }
  for (int i = 0; i < 70; ++i) {
    // Each card hangs on the second layer and also directly on the first, so the latter edge
    // passes through the 300-card layer as a dummy. The braces fix the order of the two draws: the
    // q parent comes first.
    vertices.push_back(card("s" + std::to_string(i),
                            {"q" + std::to_string(lcg.below(300)), "p" + std::to_string(lcg.below(90))}));
  }
  return vertices;
}

// Random parents among the last revisions and now and then a far one.
std::vector<LayeredVertex> randomHistory(int count) {
  std::vector<LayeredVertex> vertices;
  Lcg lcg{17};
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> parents;
    // Integer division turns the draws into rare extras: one more parent in about a quarter of the
    // cases and another in about an eighth, so a revision has one to three.
    const int parentCount = i == 0 ? 0 : 1 + lcg.below(4) / 3 + lcg.below(8) / 7;
    for (int p = 0; p < parentCount; ++p) {
      // About one parent in six may be any earlier revision, the others are among the last eight.
      // For i = 20 and a span of 8 that is revisions 12 to 19.
      const int span = std::min(i, lcg.below(6) == 0 ? i : 8);
      parents.push_back(rev(std::size_t(i - 1 - lcg.below(span))));
    }
    vertices.push_back(card(rev(std::size_t(i)), parents));
  }
  return vertices;
}

// Ids that share their first eight bytes and more, bytes above 0x7f (UTF-8) and a zero byte,
// and ids that end where another goes on: every tie is broken by their byte order.
std::vector<LayeredVertex> longAndUtf8Ids() {
  // The entry with the zero byte gives its length, 7 + 1 + 1 = 9, because a plain literal would
  // end at that byte.
  const std::string prefixes[] = {
      "history/main/", "history/\xc3\xa9t\xc3\xa9/", std::string("history\0/", 9), "\xff", "h", "history/"};
  std::vector<LayeredVertex> vertices = randomHistory(240);
  const auto renamed = [&](const std::string& id) {
    const std::size_t i = std::size_t(std::stoul(id.substr(1)));
    // The first six revisions take the bare prefixes, later ones add their old id: r4 becomes "h"
    // and r10 becomes "hr10". So whole ids occur as the beginning of others.
    return i < 6 ? prefixes[i] : prefixes[i % 6] + id;
  };
  for (LayeredVertex& v : vertices) {
    v.id = renamed(v.id);
    // Parents go through the same function as the ids, so the edges stay those of the random
    // history and only the byte order changes.
    for (std::string& parent : v.parentIds) {
      parent = renamed(parent);
    }
  }
  return vertices;
}

// One graph with its gaps and the number its layout must give. A change to a generator or a gap
// changes that number just as a change to the layout does.
struct Recorded {
  const char* name;
  std::vector<LayeredVertex> vertices;
  double nodeGap;
  double layerGap;
  std::uint64_t fingerprint;
};

// The drawing's extent is that of its cards and every route point, with its top-left corner at
// the origin.
void expectBoundsOfCardsAndRoutes(const std::vector<LayeredVertex>& vertices, const LayeredDag& dag) {
  // Starts from the opposite infinities, so the first point added sets all four limits.
  double minX = kInf;
  double minY = kInf;
  double maxX = -kInf;
  double maxY = -kInf;
  const auto add = [&](double x, double y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  };
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // Two opposite corners are enough for a card. Control points of the routes are added as well
    // as their ends.
    add(dag.positions[i].x - vertices[i].width / 2, dag.positions[i].y - vertices[i].height / 2);
    add(dag.positions[i].x + vertices[i].width / 2, dag.positions[i].y + vertices[i].height / 2);
    for (const LayeredRoute& route : dag.routes[i]) {
      for (const LayeredPoint& point : route.points) {
        add(point.x, point.y);
      }
    }
  }
  // Compared from both sides: a card or route reaching outside fails, and so does an extent with
  // unused space around the drawing.
  EXPECT_NEAR(minX, 0.0, 1e-9);
  EXPECT_NEAR(minY, 0.0, 1e-9);
  EXPECT_NEAR(maxX, dag.width, 1e-9);
  EXPECT_NEAR(maxY, dag.height, 1e-9);
}

TEST(VeltoGraphLayoutTest, ShapesKeepTheirRecordedLayouts) {
  // In the very tall drawing, three layers with two gaps of 5e307 give about 1e308. That is still
  // finite, so it must be laid out, unlike the refused layer gap of 1e308 above.
  const Recorded cases[] = {
      {"linear", linearHistory(60), 48, 80, 0xc44cede9ebc1cc8ull},
      {"many branches, no merges", branchedHistory(400, 30, 1, false), 48, 80, 0x5c35280d9fb32016ull},
      {"interleaved merges", branchedHistory(900, 12, 20, true), 48, 80, 0xe0a96ea219d2dcb8ull},
      {"octopus merges", octopusHistory(), 48, 80, 0x29f2c6e844bef993ull},
      {"disconnected roots and single cards", disconnectedHistories(), 48, 80, 0xdb61412c2b56c755ull},
      {"mixed card sizes, no node gap, layer gap 1", mixedSizes(), 0, 1, 0xc53105b1350c140full},
      {"layers wider than 64 and 256", wideLayers(), 48, 80, 0xa1c71fd0f3456c4aull},
      {"random parents near and far", randomHistory(500), 20, 60, 0xe62dfac22a8f5b89ull},
      {"drawing taller than a quarter of the largest double", wideLayers(), 48, 5e307, 0xfbe720dab687eaddull},
      {"long, UTF-8 and zero-byte ids", longAndUtf8Ids(), 48, 80, 0x9a1839771750e926ull},
  };
  for (const Recorded& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredCrossings crossings;
    const LayeredDag dag = layoutLayeredDag(c.vertices, c.nodeGap, c.layerGap, &crossings);
    ASSERT_TRUE(dag.ok);
    // On a mismatch the number obtained is printed in hexadecimal, the form used in the table.
    EXPECT_EQ(fingerprint(dag, crossings), c.fingerprint) << std::hex << fingerprint(dag, crossings);
    // Checked apart from the fingerprint, which tells that something changed but not whether the
    // extent still fits the drawing.
    expectBoundsOfCardsAndRoutes(c.vertices, dag);
  }
}

}  // namespace
