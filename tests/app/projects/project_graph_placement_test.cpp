// Captions of the graph's cards, the layout of one project's history in its block, and the
// placement of database and project blocks, against numbers worked out by hand.

#include <velto/app/projects_client/project_graph_node.h>
#include <velto/app/projects_client/project_graph_placement.h>

#include <gtest/gtest.h>

using velto::app::applyProjectGraphCaption;
using velto::app::ProjectGraphCaptionKind;
using velto::app::projectGraphCardSize;
using velto::app::ProjectGraphNode;
using velto::app::ProjectGraphNodeKind;
using velto::app::ProjectGraphPlacement;

namespace {

// Leaves the position at its default (0, 0), so a test that must tell a placed card from an
// untouched one moves it first.
ProjectGraphNode node(ProjectGraphNodeKind kind, const QString& id) {
  ProjectGraphNode n;
  n.kind = qint32(kind);
  n.id = id;
  return n;
}

ProjectGraphNode server(const QString& source) {
  return node(ProjectGraphNodeKind::Server, "group:server:" + source);
}

// Uses the same prefix as server(), so a project belongs to the server given the same source; a
// source without a server card leaves it detached.
ProjectGraphNode project(const QString& key, const QString& source) {
  ProjectGraphNode n = node(ProjectGraphNodeKind::Project, "group:project:" + key);
  n.treeParentId = "group:server:" + source;
  return n;
}

ProjectGraphNode revision(const QString& id, const QString& projectKey, const QStringList& parents = {}) {
  ProjectGraphNode n = node(ProjectGraphNodeKind::Revision, id);
  n.parentIds = parents;
  n.projectNodeId = "group:project:" + projectKey;
  return n;
}

ProjectGraphNode head(const QString& branchKey, const QString& projectKey, const QString& target) {
  ProjectGraphNode n = node(ProjectGraphNodeKind::Head, "group:branch:" + branchKey);
  n.headTargetId = target;
  n.projectNodeId = "group:project:" + projectKey;
  return n;
}

void expectPoint(QPointF actual, QPointF expected, const char* what) {
  EXPECT_DOUBLE_EQ(actual.x(), expected.x()) << what;
  EXPECT_DOUBLE_EQ(actual.y(), expected.y()) << what;
}

TEST(ProjectGraphNodeTest, DefaultsCardSizesAndCopies) {
  const ProjectGraphNode fresh;
  EXPECT_EQ(fresh.kind, qint32(ProjectGraphNodeKind::Revision));
  EXPECT_EQ(fresh.captionKind, qint32(ProjectGraphCaptionKind::None));
  EXPECT_FALSE(fresh.statusColor.isValid());
  EXPECT_EQ(fresh.position, QPointF(0, 0));

  // A number outside the listed kinds, such as 9, gets the same 224 by 68 as kind 1.
  EXPECT_EQ(projectGraphCardSize(0), QSizeF(224, 84));
  EXPECT_EQ(projectGraphCardSize(1), QSizeF(224, 68));
  EXPECT_EQ(projectGraphCardSize(2), QSizeF(252, 76));
  EXPECT_EQ(projectGraphCardSize(3), QSizeF(196, 70));
  EXPECT_EQ(projectGraphCardSize(9), QSizeF(224, 68));

  ProjectGraphNode original;
  original.edgeRoutes.insert("a", {QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), QPointF(7, 8)});
  ProjectGraphNode copy = original;
  // Qt containers share their data until one side writes. This write must detach both the map and
  // the list inside it, or the original's first point would move too.
  copy.edgeRoutes["a"][0] = QPointF(-1, -1);
  EXPECT_EQ(original.edgeRoutes["a"][0], QPointF(1, 2));
}

// Inputs of one caption and the title and caption expected afterwards. Both texts start as "kept",
// so "kept" in a row means that applyProjectGraphCaption left that text alone.
struct CaptionCase {
  ProjectGraphCaptionKind kind;
  QStringList branchNames;
  int branchCount;
  int unloadedHeads;
  QString title;
  QString caption;
};

TEST(ProjectGraphNodeTest, CaptionsFollowTheirKind) {
  // An unknown kind such as 42 behaves like None. The count of unloaded HEADs is added when it is
  // above zero, several branch names keep the order given, and a HEAD card takes the first name
  // alone and also gets a new title.
  const CaptionCase cases[] = {
      {ProjectGraphCaptionKind::None, {"x"}, 0, 0, "kept", "kept"},
      {ProjectGraphCaptionKind(42), {"x"}, 0, 0, "kept", "kept"},
      {ProjectGraphCaptionKind::ProjectSummary, {}, 2, 0, "kept", "PROJECT · 2 branch(es)"},
      {ProjectGraphCaptionKind::ProjectSummary,
       {},
       3,
       1,
       "kept",
       "PROJECT · 3 branch(es) · 1 HEAD(s) not loaded"},
      {ProjectGraphCaptionKind::RevisionBranches,
       {},
       0,
       0,
       "kept",
       "No branch currently references this revision"},
      {ProjectGraphCaptionKind::RevisionBranches, {"main"}, 0, 0, "kept", "Branch: main"},
      {ProjectGraphCaptionKind::RevisionBranches, {"c", "a", "b"}, 0, 0, "kept", "Branches: c, a, b"},
      {ProjectGraphCaptionKind::HeadBranch, {}, 0, 0, "HEAD", "Branch: "},
      {ProjectGraphCaptionKind::HeadBranch, {"dev", "other"}, 0, 0, "HEAD", "Branch: dev"},
      {ProjectGraphCaptionKind::LocalDatabase, {}, 0, 0, "kept", "LOCAL DATABASE"},
      {ProjectGraphCaptionKind::PendingVerification, {}, 0, 0, "kept", "PENDING VERIFICATION"},
      {ProjectGraphCaptionKind::RestServer, {}, 0, 0, "kept", "REST SERVER"},
  };
  for (const CaptionCase& c : cases) {
    ProjectGraphNode n;
    n.title = "kept";
    n.caption = "kept";
    n.captionKind = qint32(c.kind);
    n.branchNames = c.branchNames;
    n.branchCount = c.branchCount;
    n.unloadedHeadCount = c.unloadedHeads;
    applyProjectGraphCaption(n);
    EXPECT_EQ(n.title, c.title) << qint32(c.kind);
    EXPECT_EQ(n.caption, c.caption) << qint32(c.kind);
  }
}

// One block layout with its expected numbers. In the block frame y grows away from the project
// card; place() later negates it, so 328 here is -328 on the graph.
struct BlockCase {
  const char* name;
  QList<ProjectGraphNode> nodes;  // revisions first, then HEADs
  QList<QPointF> expected;        // per node, block frame
  double width;
  // (node index, parent id) of every curve expected; all others absent.
  QList<QPair<int, QString>> curves;
};

TEST(ProjectGraphPlacementTest, RevisionLayoutInABlock) {
  // Normally the lowest card's near edge lies at 286: a revision is centred at 286 + 42 = 328, a
  // lone HEAD at 286 + 35 = 321. Gaps are 80, so the next revision is 84 + 80 = 164 further and
  // the HEAD on r2 at 492 + 42 + 80 + 35 = 649. Two 196 wide HEADs with 48 between them take 440
  // and are placed by id, not input order. The repeated id gives one plain column without curves.
  const BlockCase cases[] = {
      {"empty", {}, {}, 224, {}},
      {"one revision", {revision("r1", "p")}, {{112, 328}}, 224, {}},
      {"HEAD without target", {head("p:b", "p", "")}, {{112, 321}}, 224, {}},
      {"HEAD on an absent revision", {head("p:b", "p", "gone")}, {{112, 321}}, 224, {}},
      {"chain with a HEAD",
       {revision("r1", "p"), revision("r2", "p", {"r1"}), head("p:b", "p", "r2")},
       {{112, 328}, {112, 492}, {112, 649}},
       224,
       {{1, "r1"}, {2, "r2"}}},
      {"two HEADs on one revision",
       {revision("r", "p"), head("p:y", "p", "r"), head("p:x", "p", "r")},
       {{220, 328}, {342, 485}, {98, 485}},
       440,
       {{1, "r"}, {2, "r"}}},
      {"parent not loaded", {revision("r2", "p", {"r1"})}, {{112, 328}}, 224, {}},
      {"refused: a repeated id",
       {revision("r", "p"), revision("r", "p"), head("p:a", "p", "r"), head("p:b", "p", "r")},
       {{112, 286}, {112, 426}, {112, 566}, {112, 676}},
       224,
       {}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectGraphPlacement::ProjectBlock block;
    // Splits the indices by kind. The revisions come first in nodes, so a HEAD at index i is entry
    // i - revisions of the HEAD lists; a case that mixed the two would compare the wrong cards.
    for (int i = 0; i < c.nodes.size(); ++i) {
      (c.nodes[i].kind == qint32(ProjectGraphNodeKind::Head) ? block.headNodeIndices
                                                             : block.revisionNodeIndices)
          .append(i);
    }
    ProjectGraphPlacement::layoutRevisions(block, c.nodes);
    EXPECT_DOUBLE_EQ(block.width, c.width);
    EXPECT_DOUBLE_EQ(block.projectCenterX, c.width / 2);
    const qsizetype revisions = block.revisionNodeIndices.size();
    ASSERT_EQ(block.revisionPositions.size(), revisions);
    ASSERT_EQ(block.headPositions.size(), block.headNodeIndices.size());
    int curveCount = 0;
    for (int i = 0; i < c.nodes.size(); ++i) {
      const bool isHead = i >= revisions;
      expectPoint(isHead ? block.headPositions[i - revisions] : block.revisionPositions[i], c.expected[i],
                  qPrintable(c.nodes[i].id));
      const auto& routes = isHead ? block.headRoutes[i - revisions] : block.revisionRoutes[i];
      curveCount += int(routes.size());
      for (auto route = routes.cbegin(); route != routes.cend(); ++route) {
        // This finds a curve that should not be there; the count after the loop finds one that is
        // missing. Together they compare the whole set, as routes are keyed by parent id.
        EXPECT_TRUE(c.curves.contains(qMakePair(i, route.key()))) << i << qPrintable(route.key());
        // Curves end on the top of their card.
        const double cardHeight = isHead ? 70 : 84;
        // For r2 at 492 that is 492 - 42 = 450, the side that faces its parent at 328.
        expectPoint(route.value().last(), c.expected[i] - QPointF(0, cardHeight / 2), "curve end");
      }
    }
    EXPECT_EQ(curveCount, c.curves.size());
  }
}

TEST(ProjectGraphPlacementTest, DatabaseAndProjectBlocks) {
  {
    QList<ProjectGraphNode> nodes;
    ProjectGraphPlacement::place(nodes);
    EXPECT_TRUE(nodes.isEmpty());
  }
  {
    QList<ProjectGraphNode> nodes{server("a")};
    nodes[0].position = {5, 5};
    ProjectGraphPlacement::place(nodes);
    expectPoint(nodes[0].position, {0, 0}, "lone server");
  }
  {
    QList<ProjectGraphNode> nodes{server("a"), server("b")};
    // Two 252 wide cards with 84 between them make 588, centred on 0: the left edge is -294 and
    // the first centre -294 + 126 = -168.
    ProjectGraphPlacement::place(nodes);
    expectPoint(nodes[0].position, {-168, 0}, "first server");
    expectPoint(nodes[1].position, {168, 0}, "second server");
  }
  {
    // One project with one revision and its child: the block's left edge lies at -112.
    QList<ProjectGraphNode> nodes{project("s|p", "s"), revision("s|p|r1", "s|p"),
                                  revision("s|p|r2", "s|p", {"s|p|r1"}), server("s")};
    // The server comes last in the list, so placement may not depend on parents preceding their
    // children. Block x 112 becomes 112 - 112 = 0 and block y 328 becomes -328.
    ProjectGraphPlacement::place(nodes);
    expectPoint(nodes[3].position, {0, 0}, "server");
    expectPoint(nodes[0].position, {0, -142}, "project");
    expectPoint(nodes[1].position, {0, -328}, "r1");
    const QList<QPointF> curve = nodes[2].edgeRoutes.value("s|p|r1");
    // Asserted, since first() and last() need a filled list. The curve spans the gap between the
    // cards: -328 - 42 = -370 and -492 + 42 = -450.
    ASSERT_EQ(curve.size(), 4);
    expectPoint(curve.first(), {0, -370}, "curve start");
    expectPoint(curve.last(), {0, -450}, "curve end");
  }
  {
    // Upper-case before lower-case: "B" comes before "a" in code unit order.
    QList<ProjectGraphNode> nodes{project("s|a", "s"), project("s|B", "s"), server("s")};
    // Two 224 wide blocks with 48 between them make 496, so the centres are -248 + 112 = -136 and
    // 136.
    ProjectGraphPlacement::place(nodes);
    expectPoint(nodes[1].position, {-136, -142}, "project B");
    expectPoint(nodes[0].position, {136, -142}, "project a");
    expectPoint(nodes[2].position, {0, 0}, "server between");
  }
  {
    // A card whose project or server is missing keeps its place.
    QList<ProjectGraphNode> nodes{project("s|p", "gone"), revision("r", "s|p"), server("s")};
    // The revision's own project is in the list, but that project names a server that is not, and
    // this is enough to leave the revision unplaced.
    nodes[1].position = {7, 9};
    ProjectGraphPlacement::place(nodes);
    expectPoint(nodes[1].position, {7, 9}, "unplaced revision");
    expectPoint(nodes[2].position, {0, 0}, "server");
  }
}

TEST(ProjectGraphPlacementTest, WideProjectWidensItsDatabase) {
  // Two HEADs on one revision make a 440 wide block beside a 224 wide one: 712 in all.
  QList<ProjectGraphNode> nodes{project("s|a", "s"),
                                revision("s|a|r", "s|a"),
                                head("s|a:x", "s|a", "s|a|r"),
                                head("s|a:y", "s|a", "s|a|r"),
                                project("s|b", "s"),
                                server("s"),
                                server("t")};
  ProjectGraphPlacement::place(nodes);
  // Row: 712 + 84 + 252 = 1048, left edge -524.
  expectPoint(nodes[0].position, {-524 + 220, -142}, "project a");
  expectPoint(nodes[4].position, {-524 + 488 + 112, -142}, "project b");
  // A server stands midway between the centres of its outer projects, (220 + 600) / 2 = 410, and
  // not in the middle of the 712, which would be 356.
  expectPoint(nodes[5].position, {-524 + (220 + 600) / 2.0, 0}, "server s");
  expectPoint(nodes[6].position, {-524 + 712 + 84 + 126, 0}, "server t");
  // The id with x sorts before the one with y and goes left; 98 is half of a HEAD card's 196, and
  // -485 is the block's 328 + 157 negated.
  expectPoint(nodes[2].position, {-524 + 98, -485}, "HEAD x");
  expectPoint(nodes[3].position, {-524 + 342, -485}, "HEAD y");
}

}  // namespace
