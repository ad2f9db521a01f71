// The GPU scene's bounding-volume index: the curves it derives and their counters, the leaf
// split, straight curves' bounds, and on seeded random displays with omissions and routes that a
// query gives exactly what a brute-force scan gives and that every branch's bounds hold its items.

#include <velto/app/projects/project_graph_bgfx_scene.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <vector>

using velto::app::ProjectGraphBgfxScene;
using velto::app::ProjectGraphNode;
using velto::app::ProjectGraphNodeKind;
using Index = ProjectGraphBgfxScene::Index;
using Fold = ProjectGraphBgfxScene::Fold;

namespace {

ProjectGraphNode indexCard(ProjectGraphNodeKind kind, const QString& id, QPointF at) {
  ProjectGraphNode n;
  n.kind = qint32(kind);
  n.id = id;
  n.position = at;
  return n;
}

QList<ProjectGraphNode> revisionRow(int count) {
  QList<ProjectGraphNode> nodes;
  for (int i = 0; i < count; ++i) {
    nodes.append(indexCard(ProjectGraphNodeKind::Revision, QString::number(i), QPointF(300.0 * i, 0)));
  }
  return nodes;
}

struct IndexCase {
  const char* name;
  std::function<void(QList<ProjectGraphNode>&, QList<Fold>&)> make;
  int items;
  int edges;
  int treeEdges;
  int parentEdges;
  int headEdges;
  QList<int> leafSizes;  // in branch order
};

// As a std::vector: Qt's QList comparison hands memcmp a null pointer for an empty list.
std::vector<int> asVector(const QList<int>& list) {
  return {list.begin(), list.end()};
}

// Containment up to the rounding of x + width.
bool holds(const QRectF& outer, const QRectF& inner) {
  constexpr double e = 1e-7;
  return inner.left() >= outer.left() - e && inner.top() >= outer.top() - e &&
         inner.right() <= outer.right() + e && inner.bottom() <= outer.bottom() + e;
}

QList<int> leafSizes(const Index& index) {
  QList<int> sizes;
  for (const Index::Branch& b : index.branches) {
    if (b.leftBranch < 0) {
      sizes.append(b.itemEnd - b.itemBegin);
    }
  }
  return sizes;
}

TEST(ProjectGraphBgfxSceneIndexTest, DerivesCurvesCountersAndLeaves) {
  const QList<IndexCase> cases = {
      {"empty", [](auto&, auto&) {}, 0, 0, 0, 0, 0, {}},
      {"twelve items, one leaf", [](auto& n, auto&) { n = revisionRow(12); }, 12, 0, 0, 0, 0, {12}},
      {"thirteen items, two leaves", [](auto& n, auto&) { n = revisionRow(13); }, 13, 0, 0, 0, 0, {6, 7}},
      {"tree edges only to known parents",
       [](auto& n, auto&) {
         n.append(indexCard(ProjectGraphNodeKind::Server, "s", {0, 0}));
         n.append(indexCard(ProjectGraphNodeKind::Project, "p", {0, -142}));
         n.append(indexCard(ProjectGraphNodeKind::Project, "q", {300, -142}));
         n[1].treeParentId = "s";
         n[2].treeParentId = "gone";
       },
       4,
       1,
       1,
       0,
       0,
       {4}},
      {"parents and a HEAD on a revision, a HEAD on a project gets none",
       [](auto& n, auto&) {
         n.append(indexCard(ProjectGraphNodeKind::Project, "p", {0, 0}));
         n.append(indexCard(ProjectGraphNodeKind::Revision, "r1", {0, 200}));
         n.append(indexCard(ProjectGraphNodeKind::Revision, "r2", {0, 400}));
         n.append(indexCard(ProjectGraphNodeKind::Head, "h1", {0, 600}));
         n.append(indexCard(ProjectGraphNodeKind::Head, "h2", {300, 600}));
         n[2].parentIds = {"r1", "missing"};
         n[3].headTargetId = "r2";
         n[4].headTargetId = "p";
       },
       7,
       2,
       0,
       1,
       1,
       {7}},
      {"folds: full, projectless, unknown ancestor, unknown descendant",
       [](auto& n, auto& f) {
         n.append(indexCard(ProjectGraphNodeKind::Project, "p", {0, 0}));
         n.append(indexCard(ProjectGraphNodeKind::Revision, "a", {0, 200}));
         n.append(indexCard(ProjectGraphNodeKind::Revision, "d", {0, 600}));
         n[2].projectNodeId = "p";
         f.append({"a", "d", {0, 400}, 3});    // two curves
         f.append({"", "d", {100, 400}, 2});   // from the project card, then down
         f.append({"x", "d", {200, 400}, 2});  // only the lower curve
         f.append({"a", "x", {300, 400}, 2});  // no curve, card only
       },
       3 + 4 + 5,
       5,
       0,
       0,
       0,
       {12}},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    QList<ProjectGraphNode> nodes;
    QList<Fold> folds;
    c.make(nodes, folds);
    Index index;
    index.rebuild(nodes, folds, true);
    EXPECT_EQ(index.sceneItems.size(), c.items);
    EXPECT_EQ(index.sceneEdges.size(), c.edges);
    EXPECT_EQ(index.treeEdgeCount, c.treeEdges);
    EXPECT_EQ(index.parentEdgeCount, c.parentEdges);
    EXPECT_EQ(index.headEdgeCount, c.headEdges);
    EXPECT_EQ(asVector(leafSizes(index)), asVector(c.leafSizes));
    EXPECT_EQ(index.rootBranch, c.items == 0 ? -1 : 0);
    QList<int> out = {7};
    index.visibleItems(QRectF(-1e6, -1e6, 2e6, 2e6), out);
    EXPECT_EQ(out.size(), c.items);
    index.visibleItems(QRectF(-1e6, -1e6, 0, 2e6), out);
    EXPECT_TRUE(out.isEmpty()) << "a rectangle without width finds nothing";
  }
}

// Ids are looked up by content, not by shared string data, and a repeated id means its last card.
TEST(ProjectGraphBgfxSceneIndexTest, ParentsAreFoundByIdAndALaterDuplicateWins) {
  QList<ProjectGraphNode> nodes = {indexCard(ProjectGraphNodeKind::Revision, "rev-a", {0, 0}),
                                   indexCard(ProjectGraphNodeKind::Revision, "rev-a", {300, 0}),
                                   indexCard(ProjectGraphNodeKind::Revision, "rev-b", {0, 400}),
                                   indexCard(ProjectGraphNodeKind::Revision, "rev-c", {300, 400})};
  nodes[2].parentIds = {QString("rev-") + QChar('a'), "rev-A", "rev-", "rev-ab"};
  nodes[3].parentIds = {QString("rev-b")};
  Index index;
  index.rebuild(nodes, {}, true);
  ASSERT_EQ(index.sceneEdges.size(), 2);
  EXPECT_EQ(index.sceneEdges[0].startPoint, QPointF(300, 42));
  EXPECT_EQ(index.sceneEdges[1].startPoint, QPointF(0, 442));
}

TEST(ProjectGraphBgfxSceneIndexTest, EdgeEndsFollowOrientationAndStraightCurvesHaveArea) {
  // Parent revision at y 0, child at y 184: a 100-unit vertical gap between the cards.
  QList<ProjectGraphNode> nodes = {indexCard(ProjectGraphNodeKind::Revision, "a", {50, 0}),
                                   indexCard(ProjectGraphNodeKind::Revision, "b", {50, 184})};
  nodes[1].parentIds = {"a"};
  Index index;
  index.rebuild(nodes, {}, true);
  ASSERT_EQ(index.sceneEdges.size(), 1);
  EXPECT_EQ(index.sceneEdges[0].startPoint, QPointF(50, 42));
  EXPECT_EQ(index.sceneEdges[0].endPoint, QPointF(50, 142));
  const QRectF bounds = index.sceneItems[0].bounds;
  EXPECT_NEAR(bounds.width(), 0.002, 1e-9);
  EXPECT_NEAR(bounds.height(), 100.002, 1e-9);
  QList<int> out;
  index.visibleItems(QRectF(0, 90, 100, 5), out);
  EXPECT_EQ(asVector(out), std::vector<int>{0});

  index.rebuild(nodes, {}, false);
  EXPECT_EQ(index.sceneEdges[0].startPoint, QPointF(50, -42));
  EXPECT_EQ(index.sceneEdges[0].endPoint, QPointF(50, 226));

  // A bent connector reaches its control distance beyond both ends; a valid route its points.
  nodes[1].position = QPointF(350, 184);
  index.rebuild(nodes, {}, true);
  EXPECT_NEAR(index.sceneItems[0].bounds.top(), 42 - 42 - 0.001, 1e-9);
  EXPECT_NEAR(index.sceneItems[0].bounds.bottom(), 142 + 42 + 0.001, 1e-9);
  nodes[1].edgeRoutes.insert("a", {{50, 42}, {50, 90}, {700, 100}, {350, 142}});
  index.rebuild(nodes, {}, true);
  EXPECT_NEAR(index.sceneItems[0].bounds.right(), 700.001, 1e-9);
  EXPECT_NEAR(index.sceneItems[0].bounds.top(), 41.999, 1e-9);
}

// A random full tree of projects with chains of revisions, merges with routes, HEADs and folds.
void randomDisplay(QRandomGenerator& rng, int cards, QList<ProjectGraphNode>& nodes, QList<Fold>& folds) {
  const auto kinds = {ProjectGraphNodeKind::Revision, ProjectGraphNodeKind::Revision,
                      ProjectGraphNodeKind::Head, ProjectGraphNodeKind::Project,
                      ProjectGraphNodeKind::Server};
  for (int i = 0; i < cards; ++i) {
    const auto kind = *(kinds.begin() + rng.bounded(int(kinds.size())));
    const double x = rng.bounded(20000.0);
    const double y = rng.bounded(20000.0);
    ProjectGraphNode n = indexCard(kind, QString::number(i), QPointF(x, y));
    if (i > 0) {
      const QString other = QString::number(rng.bounded(i + 5));  // some name no card
      switch (rng.bounded(4)) {
        case 0:
          n.treeParentId = other;
          break;
        case 1:
          n.headTargetId = other;
          break;
        default:
          n.parentIds = {other, QString::number(rng.bounded(i))};
          if (rng.bounded(2) == 0) {
            const QPointF a = n.position;
            n.edgeRoutes.insert(other, {a, a + QPointF(rng.bounded(300.0), -80), a + QPointF(-90, 40), a});
          }
      }
      n.projectNodeId = QString::number(rng.bounded(i));
    }
    nodes.append(n);
  }
  for (int i = 0; i < cards / 10; ++i) {
    const QString ancestor = rng.bounded(3) == 0 ? QString() : QString::number(rng.bounded(cards + 20));
    const QString descendant = QString::number(rng.bounded(cards + 20));
    const double x = rng.bounded(20000.0);
    const double y = rng.bounded(20000.0);
    folds.append({ancestor, descendant, QPointF(x, y), 1 + int(rng.bounded(9))});
  }
}

TEST(ProjectGraphBgfxSceneIndexTest, QueriesMatchABruteForceScanOnRandomDisplays) {
  QRandomGenerator rng(58);
  const int rounds = 6 * std::max(1, qEnvironmentVariableIntValue("VELTO_TEST_ROUNDS"));
  for (int round = 0; round < rounds; ++round) {
    QList<ProjectGraphNode> nodes;
    QList<Fold> folds;
    randomDisplay(rng, 1 + int(rng.bounded(5000)), nodes, folds);
    Index index;
    index.rebuild(nodes, folds, rng.bounded(2) == 0);
    ASSERT_EQ(index.itemOrder.size(), index.sceneItems.size());

    QList<int> seen(index.sceneItems.size(), 0);
    std::function<void(int, const QRectF&)> check = [&](int b, const QRectF& outer) {
      const Index::Branch& branch = index.branches[b];
      EXPECT_TRUE(outer.isNull() || holds(outer, branch.bounds));
      if (branch.leftBranch < 0) {
        EXPECT_LE(branch.itemEnd - branch.itemBegin, 12);
        for (int i = branch.itemBegin; i < branch.itemEnd; ++i) {
          ++seen[index.itemOrder[i]];
          EXPECT_TRUE(holds(branch.bounds, index.sceneItems[index.itemOrder[i]].bounds));
        }
        return;
      }
      EXPECT_GT(branch.leftBranch, b);
      EXPECT_GT(branch.rightBranch, b);
      check(branch.leftBranch, branch.bounds);
      check(branch.rightBranch, branch.bounds);
    };
    check(index.rootBranch, QRectF());
    EXPECT_EQ(asVector(seen), std::vector<int>(index.sceneItems.size(), 1))
        << "every item in exactly one leaf";

    QList<int> found;
    for (int q = 0; q < 40; ++q) {
      const double left = rng.bounded(22000.0) - 1000;
      const double top = rng.bounded(22000.0) - 1000;
      const double width = rng.bounded(4000.0);
      const double height = rng.bounded(4000.0);
      const QRectF rect(left, top, width, height);
      index.visibleItems(rect, found);
      QList<int> expected;
      for (int i = 0; i < index.sceneItems.size(); ++i) {
        if (index.sceneItems[i].bounds.intersects(rect)) {
          expected.append(i);
        }
      }
      ASSERT_EQ(asVector(found), asVector(expected)) << "round " << round << " query " << q;
    }
  }
}

}  // namespace
