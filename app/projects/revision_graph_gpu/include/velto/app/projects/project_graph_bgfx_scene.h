#pragma once

// The revision graph as GPU draw lists. The index is built once per display change: copies of
// the shown cards and omission cards, every connecting curve derived once, and a bounding-volume
// hierarchy over the rectangles of all of them. A frame asks it for what intersects the visible
// part and turns only that into triangles (shapes) and glyph quads (text).

#include <velto/app/projects_client/project_graph_node.h>

#include <QFont>
#include <QList>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace velto::map {
struct MapBgfxHudCanvas;
class MapBgfxHudTextCache;
class MapBgfxGlyphAtlas;
}  // namespace velto::map

namespace velto::app {

class ProjectGraphBgfxScene {
public:
  // One omission card.
  struct Fold {
    QString ancestorId;
    QString descendantId;
    QPointF center;
    int hiddenCount = 0;
  };

  class Index {
  public:
    enum Type : qint32 {
      TreeEdge = 0,
      FoldEdge = 1,
      ParentEdge = 2,
      HeadEdge = 3,
      CardItem = 4,
      FoldItem = 5
    };

    struct Item {
      QRectF bounds;
      Type itemType = CardItem;
      int subjectIndex = 0;  // into sceneEdges, sceneNodes or sceneFolds by type
    };

    struct Edge {
      QPointF startPoint;
      QPointF endPoint;
      QList<QPointF> route;  // cubic control chain, possibly empty
      double bend = 0.0;     // control distance of the standard connector
      bool dashed = false;
    };

    struct Branch {
      QRectF bounds;
      int leftBranch = -1;
      int rightBranch = -1;
      int itemBegin = 0;  // half-open range of itemOrder, leaves only
      int itemEnd = 0;
    };

    void rebuild(const QList<ProjectGraphNode>& nodes, const QList<Fold>& folds, bool topDown);
    void clear();
    // Items whose bounds intersect `rect` (graph units), ascending: the drawing order.
    void visibleItems(const QRectF& rect, QList<int>& out) const;

    QList<ProjectGraphNode> sceneNodes;
    QList<Fold> sceneFolds;
    QList<Edge> sceneEdges;
    QList<Item> sceneItems;
    QList<int> itemOrder;
    QList<Branch> branches;
    int rootBranch = -1;
    int treeEdgeCount = 0;
    int parentEdgeCount = 0;
    int headEdgeCount = 0;

  private:
    void appendEdge(QPointF start, QPointF end, const QList<QPointF>& route, double bend, bool dashed,
                    Type type);
    // `centres` holds every item's centre along x, then along y.
    int buildBranch(int begin, int end, const std::vector<double>& centres);
  };

  struct View {
    QPointF viewOffset;      // viewport position of graph point (0, 0)
    QRectF viewportRect;     // logical pixels
    double viewScale = 1.0;  // pixels per graph unit
    bool topDown = true;
    QString selection;
    QPalette palette;
    QFont font;
  };

  struct TextTarget {
    map::MapBgfxHudCanvas* textCanvas = nullptr;
    map::MapBgfxGlyphAtlas* glyphAtlas = nullptr;
    int glyphBudget = 1;  // glyphs that may be newly rasterised in one build; at least 1
  };

  struct Stats {
    int cardsDrawn = 0;
    int treeEdgeCount = 0;
    int parentEdgeCount = 0;
    int headEdgeCount = 0;
    int foldsDrawn = 0;
    int cardsCulled = 0;
    int textsEmitted = 0;
    int textsDeferred = 0;
    int visibleItemCount = 0;
  };

  static Stats build(map::MapBgfxHudCanvas* canvas, map::MapBgfxHudTextCache* cache, const TextTarget& target,
                     const Index& index, const View& view);
  static Stats build(map::MapBgfxHudCanvas* canvas, map::MapBgfxHudTextCache* cache, const TextTarget& target,
                     const QList<ProjectGraphNode>& nodes, const QList<Fold>& folds, const View& view);
};

}  // namespace velto::app
