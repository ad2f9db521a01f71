// The revision graph's painter drawing, grabbed offscreen with a fixed palette and font: card
// fills by kind and selection, the crown and the availability dot, the empty state, the dot grid
// by zoom, link ends in both orientations and laid-out routes against the standard connector.

#include <velto/app/projects/project_revision_graph.h>
#include <velto/app/projects_client/project_graph_placement.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "project_revision_graph_paint_index.h"
#include "settings_test_support.h"
#include "test_paths.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

using velto::app::ProjectGraphNode;
using velto::app::ProjectGraphNodeKind;
using velto::app::ProjectRevisionGraph;

namespace {

const QColor kBase(255, 255, 255);
const QColor kText(0, 0, 0);
const QColor kPlaceholder(128, 128, 128);
const QColor kHighlight(0, 0, 255);
const QColor kWindow(230, 230, 200);

ProjectGraphNode paintedCard(ProjectGraphNodeKind kind, const QString& id, QPointF at) {
  ProjectGraphNode n;
  n.kind = qint32(kind);
  n.id = id;
  n.position = at;
  return n;
}

// `colour` at `alpha` over the white base.
QColor over(const QColor& colour, int alpha) {
  const auto mix = [alpha](int c) { return (c * alpha + 255 * (255 - alpha) + 127) / 255; };
  return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

bool near(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& c) {
  return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

class ProjectRevisionGraphPainterTest : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    graph = std::make_unique<ProjectRevisionGraph>();
    QPalette palette;
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::PlaceholderText, kPlaceholder);
    palette.setColor(QPalette::Highlight, kHighlight);
    palette.setColor(QPalette::Window, kWindow);
    graph->setPalette(palette);
    graph->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    graph->resize(1200, 900);
    graph->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
  }

  // Shows the nodes framed by a fit: a small graph in this window comes out at zoom 1.5.
  void showFitted(const QList<ProjectGraphNode>& nodes) {
    graph->setNodes(nodes);
    graph->fitGraph();
    image = graph->grab().toImage();
  }
  QColor at(QPointF graphPoint) const {
    const QPoint p = graph->graphToViewport(graphPoint).toPoint();
    return image.pixelColor(p);
  }
  bool linkAt(QPointF graphPoint) const {
    const QColor c = at(graphPoint);
    return c.blue() > 200 && c.red() < 215;
  }
  // Pixels of the text colour inside a graph rectangle.
  int textPixels(const QRectF& graphRect) const {
    const QRect r =
        QRectF(graph->graphToViewport(graphRect.topLeft()), graph->graphToViewport(graphRect.bottomRight()))
            .toAlignedRect();
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        count += c.red() < 90 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
      }
    }
    return count;
  }
  int nonBase(const QRect& r) const {
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        count += image.pixelColor(x, y) != kBase ? 1 : 0;
      }
    }
    return count;
  }
  void save(const QString& name) const {
    const QDir screenshots(QString::fromStdString(velto::test::screenshotDir("revision_graph").string()));
    image.save(screenshots.filePath(QStringLiteral("revision_graph_%1.png").arg(name)));
  }

  std::unique_ptr<ProjectRevisionGraph> graph;
  QImage image;
};

struct FillCase {
  const char* name;
  ProjectGraphNodeKind kind;
  bool personal;
  bool pending;
  bool selected;
  QColor fill;
};

TEST_F(ProjectRevisionGraphPainterTest, CardsAreFilledByKindAndSelection) {
  const QColor teal(50, 174, 173);
  const QColor amber(222, 169, 46);
  const QColor grey(126, 130, 134);
  const QColor green(57, 184, 145);
  const FillCase cases[] = {
      {"revision", ProjectGraphNodeKind::Revision, false, false, false, kWindow},
      {"revision selected", ProjectGraphNodeKind::Revision, false, false, true, kWindow},
      {"HEAD", ProjectGraphNodeKind::Head, false, false, false, over(green, 35)},
      {"HEAD selected", ProjectGraphNodeKind::Head, false, false, true, over(green, 100)},
      {"database", ProjectGraphNodeKind::Server, false, false, false, over(teal, 64)},
      {"database selected", ProjectGraphNodeKind::Server, false, false, true, over(teal, 100)},
      {"personal database", ProjectGraphNodeKind::Server, true, false, false, over(amber, 145)},
      {"personal selected", ProjectGraphNodeKind::Server, true, false, true, over(amber, 185)},
      {"pending database", ProjectGraphNodeKind::Server, false, true, false, over(grey, 64)},
      {"project", ProjectGraphNodeKind::Project, false, false, false, over(kHighlight, 24)},
      {"project selected", ProjectGraphNodeKind::Project, false, false, true, over(kHighlight, 100)},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectGraphNode node = paintedCard(c.kind, "card", {0, 0});
    node.personal = c.personal;
    node.pending = c.pending;
    graph->setSelection(c.selected ? "card" : "");
    showFitted({node});
    const QRectF r = graph->nodeRect(node);
    // Bottom right, inside the border, clear of texts and symbols.
    const QColor inside = at(r.bottomRight() + QPointF(-10, -5));
    EXPECT_TRUE(near(inside, c.fill)) << describe(inside) << " expected " << describe(c.fill);
    if (c.kind == ProjectGraphNodeKind::Revision) {
      const QColor bar = at(QPointF(r.left() + 2.5, r.center().y()));
      EXPECT_EQ(near(bar, kHighlight), c.selected) << describe(bar);
    }
    save(QString::fromLatin1(c.name).replace(' ', '_'));
  }
}

TEST_F(ProjectRevisionGraphPainterTest, PersonalCrownAndAvailabilityDot) {
  ProjectGraphNode server = paintedCard(ProjectGraphNodeKind::Server, "group:server:s", {0, 0});
  const QRectF r = graph->nodeRect(server);
  const QRectF titleStart(r.left() + 53, r.top() + 10, 14, r.height() - 39);
  showFitted({server});
  EXPECT_EQ(textPixels(titleStart), 0);
  const QPointF dot(r.right() - 19, r.top() + 18);
  EXPECT_FALSE(near(at(dot), Qt::red, 40));

  server.personal = true;
  server.statusColor = Qt::red;
  showFitted({server});
  EXPECT_GT(textPixels(titleStart), 0);
  EXPECT_TRUE(near(at(dot), Qt::red)) << describe(at(dot));
  save("personal_database");
}

TEST_F(ProjectRevisionGraphPainterTest, EmptyStateAndGridByZoom) {
  showFitted({});
  // The text in the middle; elsewhere only the dots of the grid at zoom 1.
  EXPECT_DOUBLE_EQ(graph->zoomFactor(), 1.0);
  const int middle = nonBase(QRect(350, 400, 500, 100));
  const int corner = nonBase(QRect(0, 0, 500, 100));
  EXPECT_GT(corner, 0);
  EXPECT_GT(middle, corner + 200);
  save("empty");
}

TEST_F(ProjectRevisionGraphPainterTest, GridShowsFromHalfZoom) {
  // Cards far apart: the fit stops at 0.25, where the grid's 9 pixel spacing is not drawn.
  const QList<ProjectGraphNode> nodes{paintedCard(ProjectGraphNodeKind::Revision, "w", {-4000, 0}),
                                      paintedCard(ProjectGraphNodeKind::Revision, "e", {4000, 0})};
  showFitted(nodes);
  ASSERT_DOUBLE_EQ(graph->zoomFactor(), 0.25);
  const QRect empty(300, 200, 600, 300);
  EXPECT_EQ(nonBase(empty), 0);

  // Two wheel notches reach 0.5 exactly once the animation settles: an 18 pixel grid.
  qint64 now = 0;
  graph->setClockForTesting([&now] { return now; });
  const QPointF centre(600, 450);
  for (int notch = 0; notch < 2; ++notch) {
    QWheelEvent event(centre, graph->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(graph.get(), &event);
  }
  for (int i = 0; i < 60; ++i) {
    now += 50;
    graph->updateNavigation();
  }
  ASSERT_DOUBLE_EQ(graph->zoomFactor(), 0.5);
  image = graph->grab().toImage();
  const int dots = nonBase(empty);
  EXPECT_GT(dots, 100);
  save("grid");
}

TEST_F(ProjectRevisionGraphPainterTest, LinksLeaveTheParentOnTheOrientationsSide) {
  // Parent P and child C offset sideways, so the connector is a cubic with a known middle.
  ProjectGraphNode parent = paintedCard(ProjectGraphNodeKind::Revision, "P", {0, 0});
  ProjectGraphNode child = paintedCard(ProjectGraphNodeKind::Revision, "C", {100, -200});
  child.parentIds = {"P"};
  // Top-down mirrors y about -100: P comes to -200 and C to 0, and the link runs downwards.
  graph->setTopDown(true);
  showFitted({parent, child});
  EXPECT_TRUE(linkAt({50, -100}));
  EXPECT_FALSE(linkAt({0, -260}));  // nothing above the parent
  save("link_top_down");

  graph->setTopDown(false);
  showFitted({parent, child});
  EXPECT_TRUE(linkAt({50, -100}));
  EXPECT_FALSE(linkAt({0, 60}));  // nothing below the parent
  save("link_bottom_up");
}

TEST_F(ProjectRevisionGraphPainterTest, RoutesOfCubicSegmentsAreDrawnOthersFallBack) {
  ProjectGraphNode parent = paintedCard(ProjectGraphNodeKind::Revision, "P", {0, 0});
  ProjectGraphNode child = paintedCard(ProjectGraphNodeKind::Revision, "C", {100, -200});
  child.parentIds = {"P"};
  graph->setTopDown(false);

  // Five points are not 1 + 3k: the standard connector is drawn instead of the detour.
  child.edgeRoutes.insert("P", {{0, -42}, {-300, -60}, {-300, -100}, {-300, -140}, {100, -158}});
  showFitted({parent, child});
  EXPECT_TRUE(linkAt({50, -100}));
  EXPECT_FALSE(linkAt({-300, -100}));

  // Four points make one cubic segment along x = -300.
  child.edgeRoutes.insert("P", {{-300, -42}, {-300, -80}, {-300, -120}, {-300, -158}});
  showFitted({parent, child});
  EXPECT_TRUE(linkAt({-300, -100}));
  EXPECT_FALSE(linkAt({50, -100}));
}

// Every link is blended on its own: where two cross, the pixel is darker than along one, and a
// link drawn in one frame leaves nothing behind in the next.
TEST_F(ProjectRevisionGraphPainterTest, CrossingLinksBlendEachOnItsOwn) {
  ProjectGraphNode straightParent = paintedCard(ProjectGraphNodeKind::Revision, "P1", {0, 0});
  ProjectGraphNode straightChild = paintedCard(ProjectGraphNodeKind::Revision, "C1", {0, -400});
  straightChild.parentIds = {"P1"};
  // The connector's middle lies halfway between the cards, on the straight link.
  ProjectGraphNode curveParent = paintedCard(ProjectGraphNodeKind::Revision, "P2", {-200, 0});
  ProjectGraphNode curveChild = paintedCard(ProjectGraphNodeKind::Revision, "C2", {200, -400});
  curveChild.parentIds = {"P2"};
  showFitted({straightParent, straightChild, curveParent, curveChild});
  const QPointF p1 = graph->nodeViewportPosition("P1");
  const QPointF c1 = graph->nodeViewportPosition("C1");
  const QPoint crossing = ((p1 + c1) / 2).toPoint();
  const QPoint alone = (p1 + (c1 - p1) * 0.25).toPoint();
  const QColor once = over(kHighlight, 115);
  const auto mix = [](int c, int below) { return (c * 115 + below * (255 - 115) + 127) / 255; };
  const QColor twice(mix(kHighlight.red(), once.red()), mix(kHighlight.green(), once.green()),
                     mix(kHighlight.blue(), once.blue()));
  EXPECT_TRUE(near(image.pixelColor(alone), once)) << describe(image.pixelColor(alone));
  EXPECT_TRUE(near(image.pixelColor(crossing), twice)) << describe(image.pixelColor(crossing));
  save("crossing_links");

  // The curve alone: where the straight link ran, inside the curve's reach, is background again.
  straightChild.parentIds.clear();
  graph->setNodes({straightParent, straightChild, curveParent, curveChild});
  image = graph->grab().toImage();
  EXPECT_FALSE(linkAt(graph->mapToGraph(QPointF(alone)))) << describe(image.pixelColor(alone));
  EXPECT_TRUE(near(image.pixelColor(crossing), once)) << describe(image.pixelColor(crossing));
}

// Card shapes come from images kept per zoom and sub-pixel phase: each lands where the same shape
// drawn in place would, at fractional positions too; a second frame repeats the first, and a new
// palette colour shows at once.
TEST_F(ProjectRevisionGraphPainterTest, KeptCardShapesMatchShapesDrawnInPlace) {
  const QColor green(57, 184, 145);
  struct Shape {
    ProjectGraphNode node;
    double radius;
    QColor fill;
    QPen pen;
  };
  const auto pen = [](const QColor& colour, double width) {
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  };
  const auto alpha = [](QColor colour, int a) {
    colour.setAlpha(a);
    return colour;
  };
  // No titles or captions: only the shapes are drawn.
  const QList<Shape> shapes{
      {paintedCard(ProjectGraphNodeKind::Revision, "r", {0, 0}), 12, kWindow,
       pen(alpha(kPlaceholder, 125), 1.4)},
      {paintedCard(ProjectGraphNodeKind::Revision, "s", {260.3, 0.45}), 12, kWindow, pen(kHighlight, 3)},
      {paintedCard(ProjectGraphNodeKind::Head, "h", {520.71, 1.2}), 11, alpha(green, 35),
       pen(alpha(green, 175), 1.8)},
      {paintedCard(ProjectGraphNodeKind::Project, "p", {130.15, 160.6}), 11, alpha(kHighlight, 24),
       pen(alpha(kHighlight, 140), 1.6)},
  };
  QList<ProjectGraphNode> nodes;
  for (const Shape& shape : shapes) {
    nodes.append(shape.node);
  }
  graph->setSelection("s");
  showFitted(nodes);
  const QImage again = graph->grab().toImage();
  EXPECT_EQ(again, image);

  // The display holds the cards as shown (mirrored when drawn top-down), in display order.
  const QList<ProjectGraphNode>& shown = graph->displayNodes();
  ASSERT_EQ(shown.size(), shapes.size());
  const auto shapeOf = [&](const ProjectGraphNode& node) {
    return *std::find_if(shapes.cbegin(), shapes.cend(),
                         [&](const Shape& s) { return s.node.id == node.id; });
  };
  QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
  expected.fill(kBase);
  {
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The dot grid under the cards.
    painter.setPen(QPen(QBrush(alpha(kPlaceholder, 27)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double spacing = 36 * graph->zoomFactor();
    for (double y = std::fmod(graph->cameraOffset().y(), spacing); y < expected.height(); y += spacing) {
      for (double x = std::fmod(graph->cameraOffset().x(), spacing); x < expected.width(); x += spacing) {
        painter.drawPoint(QPointF(x, y));
      }
    }
    painter.translate(graph->cameraOffset());
    painter.scale(graph->zoomFactor(), graph->zoomFactor());
    for (const ProjectGraphNode& node : shown) {
      const Shape shape = shapeOf(node);
      const QRectF r = graph->nodeRect(node);
      painter.setPen(shape.pen);
      painter.setBrush(shape.fill);
      painter.drawRoundedRect(r, shape.radius, shape.radius);
      if (node.id == "s") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHighlight);
        painter.drawRoundedRect(QRectF(r.x(), r.y() + 10, 5, r.height() - 20), 2, 2);
      }
    }
  }
  for (const ProjectGraphNode& node : shown) {
    SCOPED_TRACE(node.id.toStdString());
    const QRect area = QTransform()
                           .translate(graph->cameraOffset().x(), graph->cameraOffset().y())
                           .scale(graph->zoomFactor(), graph->zoomFactor())
                           .mapRect(graph->nodeRect(node))
                           .toAlignedRect()
                           .adjusted(-3, -3, 3, 3);
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor a = image.pixelColor(x, y);
        const QColor b = expected.pixelColor(x, y);
        worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())});
      }
    }
    // A shape half a pixel off differs by tens of levels along its edges.
    EXPECT_LE(worst, 8);
  }

  QPalette palette = graph->palette();
  palette.setColor(QPalette::Window, QColor(200, 240, 210));
  graph->setPalette(palette);
  image = graph->grab().toImage();
  const QPointF inside = graph->nodeViewportPosition("r") + QPointF(60, 20);
  EXPECT_TRUE(near(image.pixelColor(inside.toPoint()), QColor(200, 240, 210)))
      << describe(image.pixelColor(inside.toPoint()));
}

// A database with a project whose main line has two branches forked from it, placed as the
// graph builder would hand it over; shown in both modes and orientations.
QList<ProjectGraphNode> placedHistory() {
  const QString key = QStringLiteral("s|p");
  const QString projectId = QStringLiteral("group:project:") + key;
  QList<ProjectGraphNode> nodes;
  ProjectGraphNode project = paintedCard(ProjectGraphNodeKind::Project, projectId, {});
  project.title = QStringLiteral("Town network");
  project.caption = QStringLiteral("PROJECT · 3 branch(es)");
  project.treeParentId = QStringLiteral("group:server:s");
  nodes.append(project);
  const auto revision = [&](int n, const QString& parent, const QString& branch) {
    ProjectGraphNode r = paintedCard(ProjectGraphNodeKind::Revision, key + QStringLiteral("|r%1").arg(n), {});
    r.revisionId = QStringLiteral("r%1").arg(n);
    r.title = QStringLiteral("Change %1").arg(n);
    r.caption = QStringLiteral("Branch: ") + branch;
    r.projectNodeId = projectId;
    if (!parent.isEmpty()) {
      r.parentIds = {key + QLatin1Char('|') + parent};
    }
    nodes.append(r);
    return r.revisionId;
  };
  QString main = revision(0, {}, "main");
  QString fork;
  for (int n = 1; n < 12; ++n) {
    main = revision(n, main, "main");
    if (n == 4) {
      fork = main;
    }
  }
  QString left = fork;
  QString right = fork;
  for (int n = 12; n < 18; ++n) {
    left = revision(n, left, "left");
    right = revision(n + 6, right, "right");
  }
  const QStringList tips{main, left, right};
  const QStringList branches{"main", "left", "right"};
  for (int b = 0; b < 3; ++b) {
    const QString branchKey = key + QLatin1Char(':') + branches[b];
    for (ProjectGraphNode& node : nodes) {
      if (node.revisionId == tips[b]) {
        node.heads.append({branchKey, branches[b]});
      }
    }
    ProjectGraphNode head =
        paintedCard(ProjectGraphNodeKind::Head, QStringLiteral("group:branch:") + branchKey, {});
    head.title = QStringLiteral("HEAD");
    head.caption = QStringLiteral("Branch: ") + branches[b];
    head.projectNodeId = projectId;
    head.headTargetId = key + QLatin1Char('|') + tips[b];
    nodes.append(head);
  }
  ProjectGraphNode server = paintedCard(ProjectGraphNodeKind::Server, QStringLiteral("group:server:s"), {});
  server.title = QStringLiteral("Utility database");
  server.caption = QStringLiteral("REST SERVER");
  server.statusColor = QColor(40, 170, 60);
  nodes.append(server);
  velto::app::ProjectGraphPlacement::place(nodes);
  return nodes;
}

TEST_F(ProjectRevisionGraphPainterTest, PlacedHistoryInBothModes) {
  const QList<ProjectGraphNode> nodes = placedHistory();
  const int revisions = 24;
  showFitted(nodes);
  EXPECT_EQ(graph->displayNodes().size(), nodes.size());
  save("history_full_tree");

  graph->setShowFullTree(false);
  graph->fitGraph();
  image = graph->grab().toImage();
  save("history_heads_only");
  int shownRevisions = 0;
  int heads = 0;
  for (const ProjectGraphNode& node : graph->displayNodes()) {
    shownRevisions += node.kind == qint32(ProjectGraphNodeKind::Revision) ? 1 : 0;
    heads += node.kind == qint32(ProjectGraphNodeKind::Head) ? 1 : 0;
  }
  // Three HEAD revisions and the fork; every hidden revision lies in exactly one run.
  EXPECT_EQ(heads, 3);
  EXPECT_EQ(shownRevisions, 4);
  int hidden = 0;
  for (const auto& omission : graph->omissions()) {
    hidden += omission.hiddenCount;
  }
  EXPECT_EQ(hidden, revisions - shownRevisions);

  graph->setTopDown(false);
  graph->fitGraph();
  image = graph->grab().toImage();
  save("history_heads_only_bottom_up");
}

TEST(ProjectRevisionGraphTitleTest, TrailingShortFormOfTheIdIsDropped) {
  const QString uuid = QStringLiteral("01890a5d-ac96-774b-bcce-b302099a8057");
  struct Case {
    QString revisionId;
    QString title;
    QString shown;
  };
  const Case cases[] = {
      {uuid, "Fix valves b302099a8057", "Fix valves"},
      {uuid, "b302099a8057", "b302099a8057"},
      {uuid, "Unrelated", "Unrelated"},
      // Upper-case digits are no UUID: the short form is the first 12 characters.
      {uuid.toUpper(), "Fix 01890A5D-AC9", "Fix"},
      {"r7", "Seven r7", "Seven"},
  };
  for (const Case& c : cases) {
    ProjectGraphNode node;
    node.revisionId = c.revisionId;
    node.title = c.title;
    EXPECT_EQ(ProjectRevisionGraph::revisionDisplayTitle(node), c.shown) << c.title.toStdString();
  }
}

}  // namespace

// The painter's index of a display: a long route comes in pieces of one link in route order, a
// window finds the pieces and cards that meet it (a straight vertical piece included) and nothing
// else, and a new build forgets the old display.
TEST(ProjectGraphPaintIndexTest, WindowsFindThePiecesAndCardsThatMeetThem) {
  using velto::app::ProjectGraphPaintIndex;
  ProjectGraphNode parent = paintedCard(ProjectGraphNodeKind::Revision, "P", {0, 0});
  ProjectGraphNode child = paintedCard(ProjectGraphNodeKind::Revision, "C", {0, 20000});
  child.parentIds = {"P"};
  // 40 straight cubic segments down x = 300, 500 units each.
  QList<QPointF> route{{300, 35}};
  for (int s = 0; s < 40; ++s) {
    const double y = 35 + 500.0 * s;
    route += {QPointF(300, y + 160), QPointF(300, y + 330), QPointF(300, y + 500)};
  }
  child.edgeRoutes.insert("P", route);
  const QList<ProjectGraphNode> nodes{parent, child};
  const QHash<QString, int> index{{"P", 0}, {"C", 1}};
  ProjectGraphPaintIndex paint;
  paint.build(nodes, {}, index, true);
  ASSERT_EQ(paint.pieceCount(), 5u);  // eight segments a piece
  for (std::size_t i = 0; i < paint.pieceCount(); ++i) {
    EXPECT_EQ(paint.piece(int(i)).link, paint.piece(0).link);
    EXPECT_EQ(paint.piece(int(i)).pen, ProjectGraphPaintIndex::Pen::Parent);
    EXPECT_EQ(paint.piece(int(i)).bounds.width(), 0.0);
  }
  std::vector<int> pieces;
  std::vector<int> cards;
  struct Case {
    QRectF window;
    std::vector<int> pieces;
    std::vector<int> cards;
  };
  const Case cases[] = {
      {QRectF(250, 3900, 100, 300), {0, 1}, {}},  // across the first pieces' boundary at 4035
      {QRectF(250, 9000, 100, 100), {2}, {}},
      {QRectF(-50, -20, 100, 40), {}, {0}},       // the parent's card, left of the route
      {QRectF(-200, 19900, 600, 200), {4}, {1}},  // the route's end and the child's card
      {QRectF(301, 0, 500, 30000), {}, {}},       // beside the route
      {QRectF(-5000, -9000, 100, 100), {}, {}},   // outside everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window.y());
    paint.query(c.window, pieces, cards);
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(cards, c.cards);
  }
  paint.build({parent}, {}, {{"P", 0}}, true);
  EXPECT_EQ(paint.pieceCount(), 0u);
  paint.query(QRectF(250, 3900, 100, 300), pieces, cards);
  EXPECT_TRUE(pieces.empty());
}
