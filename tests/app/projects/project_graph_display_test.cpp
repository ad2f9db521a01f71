// What the graph shows: the full tree as laid out, and heads-only fixtures (HEAD revisions,
// branch points, omissions of hidden runs, re-spaced rows, links to the project card, mirror).

#include <velto/app/projects_client/project_graph_display.h>

#include <gtest/gtest.h>

#include <QHash>

using velto::app::buildProjectGraphDisplay;
using velto::app::ProjectGraphBranchHead;
using velto::app::ProjectGraphDisplay;
using velto::app::ProjectGraphNode;
using velto::app::ProjectGraphNodeKind;
using velto::app::ProjectGraphOmission;

namespace {

const QString kProject = "group:project:p";

ProjectGraphNode card(ProjectGraphNodeKind kind, const QString& id, QPointF at) {
  ProjectGraphNode n;
  n.kind = qint32(kind);
  n.id = id;
  n.position = at;
  n.projectNodeId = kind == ProjectGraphNodeKind::Project ? QString() : kProject;
  return n;
}

// A revision at (0, y) with its parents, the HEAD of the given branches.
ProjectGraphNode rev(const QString& id, double y, const QStringList& parents = {},
                     const QStringList& headBranches = {}) {
  ProjectGraphNode n = card(ProjectGraphNodeKind::Revision, id, {0, y});
  n.parentIds = parents;
  for (const QString& branch : headBranches) {
    n.heads.append(ProjectGraphBranchHead{branch, branch});
  }
  return n;
}

QStringList shownIds(const ProjectGraphDisplay& display) {
  QStringList ids;
  for (const ProjectGraphNode& node : display.nodes) {
    ids.append(node.id);
  }
  return ids;
}

const ProjectGraphNode& shown(const ProjectGraphDisplay& display, const QString& id) {
  for (const ProjectGraphNode& node : display.nodes) {
    if (node.id == id) {
      return node;
    }
  }
  static const ProjectGraphNode none;
  ADD_FAILURE() << "not shown: " << qPrintable(id);
  return none;
}

TEST(ProjectGraphDisplayTest, FullTreeShowsEveryCardAsLaidOut) {
  QList<ProjectGraphNode> nodes{card(ProjectGraphNodeKind::Project, kProject, {0, -142}),
                                rev("r1", -328, {"gone"}), rev("r2", -492, {"r1"})};
  nodes[2].edgeRoutes.insert("r1", {{0, -370}, {0, -397}, {0, -423}, {0, -450}});
  const ProjectGraphDisplay plain = buildProjectGraphDisplay(nodes, true, false, {});
  EXPECT_EQ(shownIds(plain), QStringList({kProject, "r1", "r2"}));
  EXPECT_TRUE(plain.omissions.isEmpty());
  EXPECT_EQ(plain.nodes[2].position, QPointF(0, -492));
  EXPECT_EQ(plain.nodes[2].edgeRoutes.value("r1"), nodes[2].edgeRoutes.value("r1"));
  // Parents that are not loaded leave r1 hanging from its project; r2 has r1 above it.
  EXPECT_EQ(plain.nodes[1].treeParentId, kProject);
  EXPECT_EQ(plain.nodes[2].treeParentId, QString());

  // Mirrored about the occupied range -492 .. -142: m = -634.
  const ProjectGraphDisplay down = buildProjectGraphDisplay(nodes, true, true, {});
  EXPECT_EQ(down.nodes[0].position, QPointF(0, -492));
  EXPECT_EQ(down.nodes[2].position, QPointF(0, -142));
  EXPECT_EQ(down.nodes[2].edgeRoutes.value("r1").first(), QPointF(0, -264));

  EXPECT_TRUE(buildProjectGraphDisplay({}, true, true, {}).nodes.isEmpty());
  const ProjectGraphDisplay emptyHeads = buildProjectGraphDisplay({}, false, true, {});
  EXPECT_TRUE(emptyHeads.nodes.isEmpty() && emptyHeads.omissions.isEmpty());
}

TEST(ProjectGraphDisplayTest, HeadsOnlyKeepsHeadRevisionsAndBranchPoints) {
  struct Case {
    const char* name;
    QList<ProjectGraphNode> nodes;
    QSet<QString> expanded;
    QStringList shown;
  };
  const Case cases[] = {
      // Two HEADs on r2 give its ancestors weight 2, but each has a child of the same weight.
      {"two HEADs on one revision",
       {rev("r0", 0), rev("r1", -164, {"r0"}), rev("r2", -328, {"r1"}, {"p:a", "p:b"})},
       {},
       {"r2"}},
      // Two branches forked from F: F is a branch point, its parent P is not.
      {"fork",
       {rev("P", 0), rev("F", -164, {"P"}), rev("A1", -328, {"F"}, {"p:a"}), rev("B1", -328, {"F"}, {"p:b"})},
       {},
       {"F", "A1", "B1"}},
      {"no HEAD revision: group cards, HEAD cards and revealed revisions",
       {card(ProjectGraphNodeKind::Server, "group:server:s", {0, 0}), rev("r0", -300),
        rev("r1", -400, {"r0"}), card(ProjectGraphNodeKind::Head, "group:branch:p:a", {0, -500})},
       {"r0"},
       {"group:server:s", "r0", "group:branch:p:a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownIds(buildProjectGraphDisplay(c.nodes, false, false, c.expanded)), c.shown);
  }
}

TEST(ProjectGraphDisplayTest, HiddenRunsBecomeOmissions) {
  {
    // A run down to a root: one omission 80 towards the hidden parent, no ancestor.
    const QList<ProjectGraphNode> nodes{rev("r0", 0), rev("r1", -164, {"r0"}),
                                        rev("r2", -328, {"r1"}, {"a", "b"})};
    const ProjectGraphDisplay display = buildProjectGraphDisplay(nodes, false, false, {});
    ASSERT_EQ(display.omissions.size(), 1);
    const ProjectGraphOmission& o = display.omissions[0];
    EXPECT_EQ(o.hiddenId, "r1");
    EXPECT_EQ(o.ancestorId, QString());
    EXPECT_EQ(o.descendantId, "r2");
    EXPECT_EQ(o.hiddenCount, 2);
    // r2 alone is row 0, the omission 80 below it in layout terms comes out a row below.
    EXPECT_EQ(shown(display, "r2").position, QPointF(0, 0));
    EXPECT_EQ(o.center, QPointF(0, 155));
    EXPECT_EQ(shown(display, "r2").treeParentId, QString());
    EXPECT_TRUE(shown(display, "r2").edgeRoutes.isEmpty());
  }
  {
    // V has two hidden parents that both lead to the shown A: two omissions at one centre.
    const QList<ProjectGraphNode> nodes{rev("A", 0, {}, {"x"}), rev("H1", -164, {"A"}),
                                        rev("H2", -164, {"A"}), rev("V", -328, {"H1", "H2"}, {"y"})};
    const ProjectGraphDisplay display = buildProjectGraphDisplay(nodes, false, false, {});
    EXPECT_EQ(shownIds(display), QStringList({"A", "V"}));
    ASSERT_EQ(display.omissions.size(), 2);
    for (const ProjectGraphOmission& o : display.omissions) {
      EXPECT_EQ(o.ancestorId, "A");
      EXPECT_EQ(o.descendantId, "V");
      EXPECT_EQ(o.hiddenCount, 1);
      EXPECT_EQ(o.center, display.omissions[0].center);
    }
    EXPECT_EQ(QSet<QString>({display.omissions[0].hiddenId, display.omissions[1].hiddenId}),
              QSet<QString>({"H1", "H2"}));
    // Rows -328, -164 (omissions) and 0 become 0, 155 and 310.
    EXPECT_EQ(shown(display, "V").position.y(), 0);
    EXPECT_EQ(display.omissions[0].center.y(), 155);
    EXPECT_EQ(shown(display, "A").position.y(), 310);
  }
}

TEST(ProjectGraphDisplayTest, RowsAreRespacedAndMirrored) {
  const QList<ProjectGraphNode> nodes{card(ProjectGraphNodeKind::Head, "group:branch:p:a", {0, -600}),
                                      rev("r", -300, {}, {"p:a"}),
                                      card(ProjectGraphNodeKind::Project, kProject, {0, 0})};
  const QList<double> plain{0, 155, 310};
  const QList<double> mirrored{310, 155, 0};
  for (const bool topDown : {false, true}) {
    const ProjectGraphDisplay display = buildProjectGraphDisplay(nodes, false, topDown, {});
    ASSERT_EQ(display.nodes.size(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(display.nodes[i].position.y(), (topDown ? mirrored : plain)[i]) << i << topDown;
    }
  }
}

TEST(ProjectGraphDisplayTest, HeadCardsHangFromTheProjectWithoutAShownTarget) {
  ProjectGraphNode onShown = card(ProjectGraphNodeKind::Head, "group:branch:p:a", {0, -500});
  onShown.headTargetId = "r";
  ProjectGraphNode onHidden = card(ProjectGraphNodeKind::Head, "group:branch:p:b", {0, -500});
  onHidden.headTargetId = "q";
  ProjectGraphNode untargeted = card(ProjectGraphNodeKind::Head, "group:branch:p:c", {0, -500});
  const QList<ProjectGraphNode> nodes{rev("q", -164), rev("r", -328, {"q"}, {"p:a"}), onShown, onHidden,
                                      untargeted};
  const ProjectGraphDisplay display = buildProjectGraphDisplay(nodes, false, false, {});
  EXPECT_EQ(shown(display, "group:branch:p:a").treeParentId, QString());
  EXPECT_EQ(shown(display, "group:branch:p:b").treeParentId, kProject);
  EXPECT_EQ(shown(display, "group:branch:p:c").treeParentId, kProject);
}

}  // namespace
