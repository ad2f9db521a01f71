#pragma once

// What the revision graph's painter draws, in graph coordinates, built once per display: every
// link's path (a long route in pieces of a few segments, so that a frame strokes only those near
// the window) and every card, bucketed in a grid so that a frame finds what can touch the window
// without looking at the rest of a history of thousands of revisions.

#include <velto/app/projects_client/project_graph_display.h>
#include <velto/app/projects_client/project_graph_node.h>

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <vector>

namespace velto::app {

class ProjectGraphPaintIndex {
public:
  // The pens of the links, in the order they are drawn.
  enum class Pen : std::uint8_t { Tree, OmissionStart, OmissionDashed, Parent, Head };
  struct Piece {
    QRectF bounds;
    QPainterPath path;
    Pen pen = Pen::Tree;
    int link = 0;  // pieces of one link share it, consecutive and in route order
  };

  void build(const QList<ProjectGraphNode>& nodes, const QList<ProjectGraphOmission>& omissions,
             const QHash<QString, int>& index, bool topDown);
  // The pieces and cards (display node indices) whose bounds meet `visible`, each in drawing
  // order.
  void query(const QRectF& visible, std::vector<int>& pieces, std::vector<int>& cards);
  const Piece& piece(int i) const { return pieces_[std::size_t(i)]; }
  // A transparent image of the window's size that a link is drawn into opaque and then blended
  // from; transparent again after every link.
  QImage& linkLayer(const QSize& size);
  std::size_t pieceCount() const { return pieces_.size(); }

  // What a card's shape (fill, outline and the fixed marks of its kind, no texts) depends on,
  // with the zoom and the sub-pixel phase (in steps of a device pixel) it was drawn at.
  struct CardSpriteKey {
    double zoom = 1.0;
    double width = 0.0;
    double height = 0.0;
    double radius = 0.0;
    double penWidth = 0.0;
    QRgb fill = 0;
    QRgb pen = 0;
    QRgb mark = 0;
    int markKind = 0;
    int phaseX = 0;
    int phaseY = 0;
    bool operator==(const CardSpriteKey&) const = default;
    friend std::size_t qHash(const CardSpriteKey& k, std::size_t seed = 0) {
      return qHashMulti(seed, k.zoom, k.width, k.height, k.radius, k.penWidth, k.fill, k.pen, k.mark,
                        k.markKind, k.phaseX, k.phaseY);
    }
  };
  // Starts a frame's use of the card images: those of another zoom are dropped, so a zoom
  // animation keeps no more than one zoom's images.
  void beginCardSprites(double zoom);
  // The kept image of a card shape, or null.
  const QImage* cardSprite(const CardSpriteKey& key) const;
  // Keeps a new image unless this frame made its share of them already or the images would take
  // too much memory; false when not kept (the caller then draws the card directly).
  bool mayKeepCardSprite(qsizetype bytes) const;
  const QImage& keepCardSprite(const CardSpriteKey& key, QImage image);
  qsizetype cardSpriteCount() const { return cardSprites_.size(); }

private:
  // Items of one kind in a uniform grid of compressed rows.
  struct Grid {
    QRectF area;
    double cell = 1.0;
    int columns = 0;
    int rows = 0;
    std::vector<int> start;
    std::vector<int> items;
    std::vector<std::uint32_t> seen;  // the query that last listed each item

    void build(const std::vector<QRectF>& bounds);
    void query(const QRectF& visible, std::uint32_t stamp, std::vector<int>& out);
  };

  std::vector<Piece> pieces_;
  Grid pieceGrid_;
  Grid cardGrid_;
  std::uint32_t stamp_ = 0;
  QImage linkLayer_;
  QHash<CardSpriteKey, QImage> cardSprites_;
  double cardSpriteZoom_ = 0.0;
  qsizetype cardSpriteBytes_ = 0;
  int cardSpritesThisFrame_ = 0;
};

}  // namespace velto::app
