// The GPU scene's draw lists on CPU canvases, without a GPU: what a build counts and culls, the
// dot grid by zoom, curve tessellation (segment counts, dashes), the crown of a personal database,
// the glyph budget deferring text to a later build, and well-formed lists for random views.

#include <velto/app/projects/project_graph_bgfx_scene.h>
#include <velto/map/map_bgfx_glyph_atlas.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <functional>
#include <memory>

using velto::app::ProjectGraphBgfxScene;
using velto::app::ProjectGraphNode;
using velto::app::ProjectGraphNodeKind;
using velto::map::MapBgfxGlyphAtlas;
using velto::map::MapBgfxHudCanvas;
using velto::map::MapBgfxHudTextCache;
using Fold = ProjectGraphBgfxScene::Fold;
using Stats = ProjectGraphBgfxScene::Stats;
using View = ProjectGraphBgfxScene::View;

namespace {

ProjectGraphNode sceneCard(ProjectGraphNodeKind kind, const QString& id, QPointF at) {
  ProjectGraphNode n;
  n.kind = qint32(kind);
  n.id = id;
  n.position = at;
  return n;
}

View sceneView(double scale, QPointF offset = {}, QRectF viewport = QRectF(0, 0, 400, 300)) {
  View v;
  v.viewScale = scale;
  v.viewOffset = offset;
  v.viewportRect = viewport;
  v.font = QFont(QStringLiteral("DejaVu Sans"), 9);
  v.palette.setColor(QPalette::Base, QColor(20, 24, 30));
  v.palette.setColor(QPalette::Text, QColor(230, 230, 230));
  v.palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
  v.palette.setColor(QPalette::Highlight, QColor(40, 120, 220));
  v.palette.setColor(QPalette::Window, QColor(40, 44, 50));
  return v;
}

// The canvases, caches and atlas of one viewport, kept across builds.
struct SceneTarget {
  MapBgfxHudCanvas shapes;
  MapBgfxHudCanvas text;
  MapBgfxHudTextCache cache{64};
  std::unique_ptr<MapBgfxGlyphAtlas> atlas = std::make_unique<MapBgfxGlyphAtlas>(1024);

  Stats build(const QList<ProjectGraphNode>& nodes, const QList<Fold>& folds, const View& view,
              int budget = 128) {
    return ProjectGraphBgfxScene::build(&shapes, &cache, {&text, atlas.get(), budget}, nodes, folds, view);
  }
};

std::string statsText(const Stats& s) {
  return QStringLiteral(
             "drawn %1 tree %2 parent %3 head %4 folds %5 culled %6 texts %7 deferred %8 visible %9")
      .arg(s.cardsDrawn)
      .arg(s.treeEdgeCount)
      .arg(s.parentEdgeCount)
      .arg(s.headEdgeCount)
      .arg(s.foldsDrawn)
      .arg(s.cardsCulled)
      .arg(s.textsEmitted)
      .arg(s.textsDeferred)
      .arg(s.visibleItemCount)
      .toStdString();
}

struct StatsCase {
  const char* name;
  std::function<void(QList<ProjectGraphNode>&, QList<Fold>&)> make;
  View view;
  Stats expected;
  int shapeVertices;  // -1: not checked
};

TEST(ProjectGraphBgfxSceneTest, CountsCullsAndDrawsTheGrid) {
  const auto emptyGraph = [](auto&, auto&) {};
  const auto revisionAt = [](double x) {
    return [x](QList<ProjectGraphNode>& n, QList<Fold>&) {
      n.append(sceneCard(ProjectGraphNodeKind::Revision, "r", QPointF(x, 100)));
    };
  };
  const QList<StatsCase> cases = {
      // 36 units are 9 pixels at 0.25: no dots, only the background and the empty text.
      {"empty at 0.25",
       emptyGraph,
       sceneView(0.25, {}, QRectF(0, 0, 100, 100)),
       {0, 0, 0, 0, 0, 0, 1, 0, 0},
       4},
      // 18 pixels at 0.5: six columns of six dots.
      {"empty at 0.5",
       emptyGraph,
       sceneView(0.5, {}, QRectF(0, 0, 100, 100)),
       {0, 0, 0, 0, 0, 0, 1, 0, 0},
       4 + 36 * 4},
      // Card right edges at x -10 and -13 (a 224-wide card centred 112 left of them).
      {"card 10 pixels out is drawn", revisionAt(-122), sceneView(1.0), {1, 0, 0, 0, 0, 0, 0, 0, 1}, -1},
      {"card 13 pixels out is culled", revisionAt(-125), sceneView(1.0), {0, 0, 0, 0, 0, 1, 0, 0, 0}, -1},
      {"fold card and its curves",
       [](auto& n, auto& f) {
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "a", {100, 0}));
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "d", {100, 300}));
         f.append({"a", "d", {100, 150}, 4});
       },
       sceneView(0.5),
       {2, 0, 0, 0, 1, 0, 2, 0, 5},
       -1},
      {"edge counters come from the index",
       [](auto& n, auto&) {
         n.append(sceneCard(ProjectGraphNodeKind::Server, "s", {0, 0}));
         n.append(sceneCard(ProjectGraphNodeKind::Project, "p", {0, -142}));
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "r1", {0, -300}));
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "r2", {0, -500}));
         n.append(sceneCard(ProjectGraphNodeKind::Head, "h", {5000, -700}));
         n[1].treeParentId = "s";
         n[2].treeParentId = "p";
         n[3].parentIds = {"r1"};
         n[4].headTargetId = "r2";
       },
       // The HEAD far right is culled; its curve reaches into view.
       sceneView(0.5, {200, 500}, QRectF(0, 0, 400, 600)),
       {4, 2, 1, 1, 0, 1, 0, 0, 8},
       -1},
  };
  for (const StatsCase& c : cases) {
    SCOPED_TRACE(c.name);
    QList<ProjectGraphNode> nodes;
    QList<Fold> folds;
    c.make(nodes, folds);
    SceneTarget target;
    const Stats s = target.build(nodes, folds, c.view);
    EXPECT_EQ(statsText(s), statsText(c.expected));
    if (c.shapeVertices >= 0) {
      EXPECT_EQ(target.shapes.vertices.size(), c.shapeVertices);
      EXPECT_EQ(target.shapes.indices.size(), c.shapeVertices / 4 * 6);
    }
  }
}

TEST(ProjectGraphBgfxSceneTest, RefusesWhatItCannotDraw) {
  SceneTarget t;
  const QList<ProjectGraphNode> one = {sceneCard(ProjectGraphNodeKind::Revision, "r", {0, 0})};
  for (const View& view : {sceneView(0.0), sceneView(-1.0), sceneView(1.0, {}, QRectF(0, 0, 0, 100))}) {
    t.shapes.vertices.append(velto::map::MapBgfxHudVertex{});
    EXPECT_EQ(statsText(t.build(one, {}, view)), statsText(Stats{}));
    EXPECT_EQ(t.shapes.vertices.size(), 1) << "a refused build leaves the canvas alone";
    t.shapes.clear();
  }
  EXPECT_EQ(
      ProjectGraphBgfxScene::build(&t.shapes, &t.cache, {nullptr, t.atlas.get(), 1}, one, {}, sceneView(1))
          .visibleItemCount,
      0);
}

// Vertices a build gains by one change of the fixture: the curve that change adds.
struct CurveCase {
  const char* name;
  std::function<void(QList<ProjectGraphNode>&, QList<Fold>&, bool withCurve)> make;
  double scale;
  int addedQuads;
  std::function<void(const MapBgfxHudCanvas&)> checkWith = [](const MapBgfxHudCanvas&) {};
};

QPointF quadStart(const MapBgfxHudCanvas& c, int first) {
  return QPointF(c.vertices[first].x + c.vertices[first + 3].x,
                 c.vertices[first].y + c.vertices[first + 3].y) /
         2;
}

QPointF quadEnd(const MapBgfxHudCanvas& c, int first) {
  return QPointF(c.vertices[first + 1].x + c.vertices[first + 2].x,
                 c.vertices[first + 1].y + c.vertices[first + 2].y) /
         2;
}

TEST(ProjectGraphBgfxSceneTest, TessellatesCurvesByTheirLength) {
  const QList<CurveCase> cases = {
      // Control polygon about 1924 pixels: the 96-segment cap.
      {"long tree curve",
       [](auto& n, auto&, bool with) {
         n.append(sceneCard(ProjectGraphNodeKind::Project, "p", {100, 0}));
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "r", {110, 2000}));
         n[1].treeParentId = with ? "p" : "";
       },
       1.0, 96},
      // About 32 pixels: the 4-segment floor.
      {"short tree curve",
       [](auto& n, auto&, bool with) {
         n.append(sceneCard(ProjectGraphNodeKind::Project, "p", {100, 0}));
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "r", {110, 200}));
         n[1].treeParentId = with ? "p" : "";
       },
       0.25, 4},
      // The dashed curve from the ancestor into the fold card: four segments, the first and fourth drawn.
      {"dashed fold curve",
       [](auto& n, auto& f, bool with) {
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "a", {100, 0}));
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "d", {110, 400}));
         f.append({with ? "a" : "elsewhere", "d", {110, 129}, 3});
       },
       0.25, 2,
       [](const MapBgfxHudCanvas& c) {
         // After the background: the first quad leaves the ancestor, the second reaches the fold card.
         const QPointF start = quadStart(c, 4);
         const QPointF end = quadEnd(c, 8);
         EXPECT_NEAR(start.x(), 75.0, 1e-3);
         EXPECT_NEAR(start.y(), 60.5, 1e-3);
         EXPECT_NEAR(end.x(), 77.5, 1e-3);
         EXPECT_NEAR(end.y(), 75.0, 1e-3);
         EXPECT_LT(quadEnd(c, 4).y(), quadStart(c, 8).y() - 3) << "a gap between them";
       }},
      {"straight parent curve is one line",
       [](auto& n, auto&, bool with) {
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "a", {100, 0}));
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "b", {100, 300}));
         if (with) {
           n[1].parentIds = {"a"};
         }
       },
       1.0, 1},
      {"routed curve: one cubic per segment",
       [](auto& n, auto&, bool with) {
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "a", {100, 0}));
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "b", {100, 300}));
         if (with) {
           n[1].parentIds = {"a"};
           n[1].edgeRoutes.insert(
               "a", {{100, 42}, {100, 50}, {101, 60}, {102, 70}, {102, 80}, {101, 90}, {100, 100}});
         }
       },
       1.0, 8},
      {"routed curve: segments out of view are not cut",
       [](auto& n, auto&, bool with) {
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "a", {100, 0}));
         n.append(sceneCard(ProjectGraphNodeKind::Revision, "b", {100, 300}));
         if (with) {
           n[1].parentIds = {"a"};
           n[1].edgeRoutes.insert(
               "a", {{100, 42}, {100, 50}, {3000, 60}, {5000, 70}, {6000, 80}, {7000, 90}, {8000, 100}});
         }
       },
       1.0, 96},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    qsizetype counts[2] = {};
    for (const bool with : {false, true}) {
      QList<ProjectGraphNode> nodes;
      QList<Fold> folds;
      c.make(nodes, folds, with);
      SceneTarget target;
      target.build(nodes, folds, sceneView(c.scale, {50, 50}));
      counts[with] = target.shapes.vertices.size();
      if (with) {
        c.checkWith(target.shapes);
      }
      EXPECT_EQ(target.shapes.indices.size() % 6, 0);
    }
    EXPECT_EQ(counts[1] - counts[0], 4 * c.addedQuads);
  }
}

double leftmostX(const MapBgfxHudCanvas& canvas) {
  double x = 1e9;
  for (const auto& v : canvas.vertices) {
    x = std::min(x, double(v.x));
  }
  return x;
}

TEST(ProjectGraphBgfxSceneTest, PersonalDatabaseTitleStartsWithTheCrownInsetBesideTheSymbol) {
  qsizetype glyphVertices[2] = {};
  for (const bool personal : {false, true}) {
    ProjectGraphNode server = sceneCard(ProjectGraphNodeKind::Server, "s", {200, 150});
    server.title = QStringLiteral("Local");
    server.personal = personal;
    SceneTarget t;
    const Stats s = t.build({server}, {}, sceneView(1.0));
    EXPECT_EQ(s.textsEmitted, 1);
    glyphVertices[personal] = t.text.vertices.size();
    const double cardLeft = 200 - 126;
    EXPECT_GT(leftmostX(t.text), cardLeft + 53 - 3);
    EXPECT_LT(leftmostX(t.text), cardLeft + 53 + 4);
  }
  EXPECT_EQ(glyphVertices[1] - glyphVertices[0], 4) << "one more glyph quad: the crown";
}

TEST(ProjectGraphBgfxSceneTest, GlyphBudgetDefersLinesThatALaterBuildCompletes) {
  ProjectGraphNode r = sceneCard(ProjectGraphNodeKind::Revision, "r", {200, 150});
  r.title = QStringLiteral("ab");
  r.caption = QStringLiteral("cd");
  SceneTarget t;
  Stats s = t.build({r}, {}, sceneView(1.0), 1);
  EXPECT_EQ(s.textsEmitted, 0);
  EXPECT_EQ(s.textsDeferred, 2) << "the title needs two new glyphs, the caption finds the budget spent";
  EXPECT_TRUE(t.text.vertices.isEmpty());
  s = t.build({r}, {}, sceneView(1.0), 0);  // below 1 counts as 1
  EXPECT_EQ(s.textsEmitted, 1) << "'b' completes the title, the caption still waits";
  s = t.build({r}, {}, sceneView(1.0), 128);
  EXPECT_EQ(s.textsEmitted, 2);
  EXPECT_EQ(s.textsDeferred, 0);
  EXPECT_EQ(t.text.vertices.size(), 4 * 4);
}

TEST(ProjectGraphBgfxSceneTest, RandomViewsGiveFiniteVerticesAndIndicesInRange) {
  QRandomGenerator rng(116);
  QList<ProjectGraphNode> nodes;
  QList<Fold> folds;
  const auto kinds = {ProjectGraphNodeKind::Revision, ProjectGraphNodeKind::Head,
                      ProjectGraphNodeKind::Project, ProjectGraphNodeKind::Server};
  for (int i = 0; i < 400; ++i) {
    const auto kind = *(kinds.begin() + rng.bounded(4));
    const double x = rng.bounded(4000.0);
    const double y = rng.bounded(4000.0);
    ProjectGraphNode n = sceneCard(kind, QString::number(i), QPointF(x, y));
    n.title = QStringLiteral("Card %1").arg(i);
    n.caption = QStringLiteral("main");
    n.personal = rng.bounded(3) == 0;
    n.statusColor = rng.bounded(2) == 0 ? QColor(Qt::green) : QColor();
    if (i > 0) {
      const QString parent = QString::number(rng.bounded(i));
      n.parentIds = {parent};
      n.treeParentId = QString::number(rng.bounded(i));
      n.headTargetId = parent;
      if (rng.bounded(2) == 0) {
        n.edgeRoutes.insert(parent, {n.position, n.position + QPointF(30, -300), QPointF(0, 0), n.position});
      }
    }
    nodes.append(n);
  }
  for (int i = 0; i < 40; ++i) {
    const QString ancestor = QString::number(rng.bounded(400));
    const QString descendant = QString::number(rng.bounded(400));
    const double x = rng.bounded(4000.0);
    const double y = rng.bounded(4000.0);
    folds.append({ancestor, descendant, QPointF(x, y), 1 + int(rng.bounded(30))});
  }
  ProjectGraphBgfxScene::Index index;
  index.rebuild(nodes, folds, true);
  SceneTarget t;
  const int rounds = 30 * std::max(1, qEnvironmentVariableIntValue("VELTO_TEST_ROUNDS"));
  for (int round = 0; round < rounds; ++round) {
    const double scale = 0.25 + rng.bounded(2.75);
    const double offsetX = rng.bounded(3000.0) - 2000;
    const double offsetY = rng.bounded(3000.0) - 2000;
    const int width = 200 + rng.bounded(1700);
    const int height = 200 + rng.bounded(900);
    View view = sceneView(scale, QPointF(offsetX, offsetY), QRectF(0, 0, width, height));
    view.topDown = rng.bounded(2) == 0;
    view.selection = QString::number(rng.bounded(400));
    const Stats s =
        ProjectGraphBgfxScene::build(&t.shapes, &t.cache, {&t.text, t.atlas.get(), 128}, index, view);
    EXPECT_EQ(s.cardsDrawn + s.cardsCulled, nodes.size());
    for (const MapBgfxHudCanvas* canvas : {&t.shapes, &t.text}) {
      ASSERT_EQ(canvas->indices.size() % 3, 0);
      for (const auto& v : canvas->vertices) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v))
            << "round " << round;
      }
      for (std::uint32_t i : canvas->indices) {
        ASSERT_LT(i, std::uint32_t(canvas->vertices.size())) << "round " << round;
      }
    }
  }
}

}  // namespace
