// Painter drawing of the revision graph: background, dot grid, links, cards and omission cards.

#include "velto/app/projects/project_revision_graph.h"

#include "velto/app/projects_client/zofta_identity.h"

#include "project_revision_graph_paint_index.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QStaticText>

#include <algorithm>
#include <array>
#include <cmath>

namespace velto::app {
namespace {

const QColor kHeadGreen(57, 184, 145);
const QColor kDatabaseTeal(50, 174, 173);
const QColor kPersonalAmber(222, 169, 46);
const QColor kPendingGrey(126, 130, 134);
const QColor kStatusRing(13, 20, 28);
constexpr double kGridSpacing = 36.0;
constexpr double kGridMinimumPixels = 12.0;

QColor withAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

QPen graphPen(const QColor& colour, double width, Qt::PenCapStyle cap, Qt::PenStyle style = Qt::SolidLine) {
  return QPen(QBrush(colour), width, style, cap, Qt::BevelJoin);
}

// Below this height in device rows a translucent shape fills too few spans for the thread pool
// and is drawn directly: the layer's round trip would cost more.
constexpr int kLayerMinimumRows = 24;

// Translucent shapes through the layer the links use (see paintEvent): drawn opaque into it and
// blended from it at their alpha. Without a layer they are drawn directly.
struct TranslucentLayer {
  QPainter* target = nullptr;
  QPainter* layer = nullptr;
  const QImage* image = nullptr;
  QTransform graph;
  QRect bounds;

  template <typename Draw>
  void blend(int alpha, const QRectF& area, Draw&& draw) const {
    const QRect box = graph.mapRect(area).toAlignedRect().adjusted(-2, -2, 2, 2).intersected(bounds);
    if (box.isEmpty()) {
      return;
    }
    layer->setWorldTransform(graph);
    draw(*layer);
    target->setWorldTransform(QTransform());
    target->setOpacity(alpha / 255.0);
    target->drawImage(box.topLeft(), *image, box);
    target->setOpacity(1.0);
    target->setWorldTransform(graph);
    layer->setWorldTransform(QTransform());
    layer->fillRect(box, Qt::transparent);
  }

  // A rounded rectangle filled with `fill` and outlined with `pen`, as one drawRoundedRect.
  void roundedRect(const QRectF& r, double radius, const QColor& fill, const QPen& pen) const {
    if (layer == nullptr || graph.mapRect(r).height() < kLayerMinimumRows) {
      target->setPen(pen);
      target->setBrush(fill);
      target->drawRoundedRect(r, radius, radius);
      return;
    }
    if (fill.alpha() == 255) {
      target->setPen(Qt::NoPen);
      target->setBrush(fill);
      target->drawRoundedRect(r, radius, radius);
    } else if (fill.alpha() > 0) {
      blend(fill.alpha(), r, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(fill, 255));
        p.drawRoundedRect(r, radius, radius);
      });
    }
    const int alpha = pen.color().alpha();
    if (alpha == 255) {
      target->setPen(pen);
      target->setBrush(Qt::NoBrush);
      target->drawRoundedRect(r, radius, radius);
    } else if (alpha > 0) {
      const double reach = pen.widthF();
      blend(alpha, r.adjusted(-reach, -reach, reach, reach), [&](QPainter& p) {
        QPen opaque = pen;
        opaque.setColor(withAlpha(pen.color(), 255));
        p.setPen(opaque);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
      });
    }
  }
};

// The fixed marks of a card kind, drawn with its shape.
enum class CardMark : int { None = 0, SelectionBar = 1, DatabaseSymbol = 2 };

// A card's rounded rectangle and marks: everything of it but its texts and availability dot.
struct CardShape {
  double radius = 0.0;
  QColor fill;
  QPen pen;
  CardMark mark = CardMark::None;
  QColor markColour;
};

struct CardStyle {
  TranslucentLayer layer;
  QFont bold;
  QFont small;
  QColor text;
  QColor placeholder;
  QColor highlight;
  QColor window;
  QHash<QString, QStaticText>* texts = nullptr;  // laid-out card texts by font, width and text
  ProjectGraphPaintIndex* sprites = nullptr;     // card shape images; null to draw them directly
  QTransform graph;                              // graph units to device pixels
  double zoom = 1.0;
};

// Card texts laid out once and kept: shaping and eliding them was a quarter of a frame.
constexpr qsizetype kCachedCardTexts = 8192;

void drawText(QPainter& painter, const CardStyle& style, const QFont& font, const QColor& colour,
              const QRectF& box, const QString& text, bool elide) {
  painter.setFont(font);
  painter.setPen(colour);
  if (text.contains(QLatin1Char('\n'))) {
    const QString shown =
        elide ? painter.fontMetrics().elidedText(text, Qt::ElideRight, int(box.width())) : text;
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
    return;
  }
  QHash<QString, QStaticText>& texts = *style.texts;
  const QString key =
      font.key() + QChar(0x1f) + QString::number(elide ? box.width() : -1.0) + QChar(0x1f) + text;
  auto found = texts.find(key);
  if (found == texts.end()) {
    if (texts.size() >= kCachedCardTexts) {
      texts.clear();
    }
    QStaticText laid(elide ? painter.fontMetrics().elidedText(text, Qt::ElideRight, int(box.width())) : text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    found = texts.insert(key, laid);
  }
  const double height = painter.fontMetrics().height();
  painter.drawStaticText(QPointF(box.left(), box.center().y() - height / 2.0), *found);
}

void drawCardShape(const TranslucentLayer& layer, const CardShape& shape, const QRectF& r) {
  layer.roundedRect(r, shape.radius, shape.fill, shape.pen);
  QPainter& painter = *layer.target;
  if (shape.mark == CardMark::SelectionBar) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(shape.markColour);
    painter.drawRoundedRect(QRectF(r.x(), r.y() + 10, 5, r.height() - 20), 2, 2);
  } else if (shape.mark == CardMark::DatabaseSymbol) {
    const QColor& base = shape.markColour;
    painter.setPen(graphPen(base, 1.7, Qt::SquareCap));
    painter.setBrush(withAlpha(base, 45));
    painter.drawRoundedRect(QRectF(r.x() + 16, r.y() + 20, 27, 26), 5, 5);
    painter.drawEllipse(QRectF(r.x() + 16, r.y() + 20, 27, 8));
    painter.drawArc(QRectF(r.x() + 16, r.y() + 29, 27, 8), 180 * 16, 180 * 16);
  }
}

// Steps of the sub-pixel phase that card images are kept for: an image lands within 1/128 of a
// pixel of where the shape drawn in place would be, a few levels on its edges.
constexpr int kCardPhaseSteps = 64;

// Cards of a kind look alike: a card's shape is drawn once per zoom and sub-pixel phase into an
// image and blitted from it, which costs less than filling and outlining a rounded rectangle in
// translucent colours card by card.
void paintCardShape(const CardStyle& style, const CardShape& shape, const QRectF& r) {
  if (style.sprites == nullptr) {
    drawCardShape(style.layer, shape, r);
    return;
  }
  const double zoom = style.zoom;
  const QPointF corner = style.graph.map(r.topLeft());
  const double pad = std::ceil(shape.pen.widthF() * zoom / 2.0) + 2.0;
  const double floorX = std::floor(corner.x());
  const double floorY = std::floor(corner.y());
  int phaseX = int(std::lround((corner.x() - floorX) * double(kCardPhaseSteps)));
  int phaseY = int(std::lround((corner.y() - floorY) * double(kCardPhaseSteps)));
  const QPoint origin(int(floorX) + phaseX / kCardPhaseSteps - int(pad),
                      int(floorY) + phaseY / kCardPhaseSteps - int(pad));
  phaseX %= kCardPhaseSteps;
  phaseY %= kCardPhaseSteps;
  ProjectGraphPaintIndex::CardSpriteKey key;
  key.zoom = zoom;
  key.width = r.width();
  key.height = r.height();
  key.radius = shape.radius;
  key.penWidth = shape.pen.widthF();
  key.fill = shape.fill.rgba();
  key.pen = shape.pen.color().rgba();
  key.mark = shape.mark == CardMark::None ? 0 : shape.markColour.rgba();
  key.markKind = int(shape.mark);
  key.phaseX = phaseX;
  key.phaseY = phaseY;
  const QImage* sprite = style.sprites->cardSprite(key);
  if (sprite == nullptr) {
    const QSize size(int(std::ceil(r.width() * zoom + 2.0 * pad)) + 1,
                     int(std::ceil(r.height() * zoom + 2.0 * pad)) + 1);
    if (!style.sprites->mayKeepCardSprite(qsizetype(size.width()) * size.height() * 4)) {
      drawCardShape(style.layer, shape, r);
      return;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter draw(&image);
      draw.setRenderHint(QPainter::Antialiasing, true);
      draw.translate(pad + phaseX / double(kCardPhaseSteps), pad + phaseY / double(kCardPhaseSteps));
      draw.scale(zoom, zoom);
      TranslucentLayer direct;
      direct.target = &draw;
      drawCardShape(direct, shape, QRectF(QPointF(0, 0), r.size()));
    }
    sprite = &style.sprites->keepCardSprite(key, std::move(image));
  }
  QPainter& painter = *style.layer.target;
  painter.setWorldTransform(QTransform());
  painter.drawImage(origin, *sprite);
  painter.setWorldTransform(style.graph);
}

void drawRevisionCard(QPainter& painter, const CardStyle& style, const ProjectGraphNode& node,
                      const QRectF& r, bool selected) {
  CardShape shape;
  shape.radius = 12;
  shape.fill = style.window;
  shape.pen = selected ? graphPen(style.highlight, 3, Qt::SquareCap)
                       : graphPen(withAlpha(style.placeholder, 125), 1.4, Qt::SquareCap);
  if (selected) {
    shape.mark = CardMark::SelectionBar;
    shape.markColour = style.highlight;
  }
  paintCardShape(style, shape, r);
  const double w = r.width();
  drawText(painter, style, style.bold, style.text, QRectF(r.x() + 16, r.y() + 10, w - 28, 24),
           ProjectRevisionGraph::revisionDisplayTitle(node), true);
  drawText(painter, style, style.small, style.placeholder, QRectF(r.x() + 16, r.y() + 38, w - 28, 20),
           node.caption, true);
}

void drawHeadCard(QPainter& painter, const CardStyle& style, const ProjectGraphNode& node, const QRectF& r,
                  bool selected) {
  CardShape shape;
  shape.radius = 11;
  shape.fill = withAlpha(kHeadGreen, selected ? 100 : 35);
  shape.pen = selected ? graphPen(withAlpha(kHeadGreen, 255), 3.2, Qt::SquareCap)
                       : graphPen(withAlpha(kHeadGreen, 175), 1.8, Qt::SquareCap);
  paintCardShape(style, shape, r);
  const double w = r.width();
  const double h = r.height();
  drawText(painter, style, style.bold, style.text, QRectF(r.x() + 13, r.y() + 6, w - 24, h - 35), node.title,
           true);
  drawText(painter, style, style.small, withAlpha(kHeadGreen, 235),
           QRectF(r.x() + 13, r.y() + 34, w - 24, h - 41), node.caption, false);
}

void drawServerCard(QPainter& painter, const CardStyle& style, const ProjectGraphNode& node, const QRectF& r,
                    bool selected) {
  const QColor base = node.personal ? kPersonalAmber : (node.pending ? kPendingGrey : kDatabaseTeal);
  const int fill = node.personal ? (selected ? 185 : 145) : (selected ? 100 : 64);
  CardShape shape;
  shape.radius = 15;
  shape.fill = withAlpha(base, fill);
  shape.pen = selected ? graphPen(withAlpha(base, 255), 3.4, Qt::SquareCap)
                       : graphPen(withAlpha(base, 230), 2.2, Qt::SquareCap);
  shape.mark = CardMark::DatabaseSymbol;
  shape.markColour = base;
  paintCardShape(style, shape, r);
  const double x = r.x();
  const double y = r.y();
  const double w = r.width();
  const double h = r.height();
  const QString title = node.personal ? QStringLiteral("\u265B ") + node.title : node.title;
  drawText(painter, style, style.bold, style.text, QRectF(x + 53, y + 10, w - 86, h - 39), title, true);
  drawText(painter, style, style.small, style.placeholder, QRectF(x + 53, y + 40, w - 65, h - 49),
           node.caption, false);
  if (node.statusColor.isValid()) {
    painter.setPen(graphPen(withAlpha(kStatusRing, 210), 1.1, Qt::SquareCap));
    painter.setBrush(node.statusColor);
    painter.drawEllipse(QRectF(x + w - 25, y + 12, 12, 12));
  }
}

void drawProjectCard(QPainter& painter, const CardStyle& style, const ProjectGraphNode& node, const QRectF& r,
                     bool selected) {
  CardShape shape;
  shape.radius = 11;
  shape.fill = withAlpha(style.highlight, selected ? 100 : 24);
  shape.pen = selected ? graphPen(withAlpha(style.highlight, 255), 3.4, Qt::SquareCap)
                       : graphPen(withAlpha(style.highlight, 140), 1.6, Qt::SquareCap);
  paintCardShape(style, shape, r);
  const double w = r.width();
  const double h = r.height();
  drawText(painter, style, style.bold, style.text, QRectF(r.x() + 15, r.y() + 8, w - 27, h - 39), node.title,
           true);
  drawText(painter, style, style.small, style.placeholder, QRectF(r.x() + 15, r.y() + 34, w - 27, h - 42),
           node.caption, true);
}

CardStyle cardStyleOf(const QPalette& pal, const QFont& font, QHash<QString, QStaticText>* texts) {
  CardStyle style;
  style.text = pal.color(QPalette::Current, QPalette::Text);
  style.placeholder = pal.color(QPalette::Current, QPalette::PlaceholderText);
  style.highlight = pal.color(QPalette::Current, QPalette::Highlight);
  style.window = pal.color(QPalette::Current, QPalette::Window);
  style.bold = font;
  style.bold.setWeight(QFont::Bold);
  style.small = font;
  style.small.setPointSizeF(std::max(font.pointSizeF() - 1.0, 7.0));
  style.texts = texts;
  return style;
}

void paintDotGrid(QPainter& painter, const QColor& base, const QColor& placeholder, double spacing,
                  QPointF offset, int width, int height) {
  // Over an opaque background a translucent dot looks the same as an opaque one of the mixed
  // colour, which the raster engine draws in place instead of handing it to its thread pool.
  QColor dot = withAlpha(placeholder, 27);
  if (base.alpha() == 255) {
    const auto mix = [](int under, int over) { return (under * (255 - 27) + over * 27 + 127) / 255; };
    dot = QColor(mix(base.red(), dot.red()), mix(base.green(), dot.green()), mix(base.blue(), dot.blue()));
  }
  painter.setPen(graphPen(dot, 1, Qt::SquareCap));
  const double x0 = std::fmod(offset.x(), spacing);
  const double y0 = std::fmod(offset.y(), spacing);
  // One call for the whole grid: a call per dot cost more than the rest of a frame's drawing.
  QPolygonF dots;
  for (double y = y0; y < height; y += spacing) {
    for (double x = x0; x < width; x += spacing) {
      dots.append(QPointF(x, y));
    }
  }
  painter.drawPoints(dots);
}

using LinkPens = std::array<QPen, 5>;

// A translucent stroke hands its spans to the raster engine's thread pool in small batches,
// which cost more than the drawing itself (most of a frame on a busy machine). An opaque stroke
// is filled in place; drawn opaque into a transparent layer and blended from it at the pen's
// alpha, each link comes out as it would stroked translucent, crossings of links included.
struct LinkLayer {
  bool used = false;
  QTransform graph;  // graph units to device pixels
  QPainter painter;
  QImage* image = nullptr;
  QRect bounds;
  LinkPens opaquePens;
};

void beginLinkLayer(LinkLayer& layer, QImage& image, const LinkPens& pens) {
  layer.used = true;
  layer.image = &image;
  layer.painter.begin(layer.image);
  layer.painter.setRenderHint(QPainter::Antialiasing, true);
  // Source: the layer is transparent where a link is drawn, so this is the same as drawing
  // over it, and clearing needs no change of mode.
  layer.painter.setCompositionMode(QPainter::CompositionMode_Source);
  layer.painter.setBrush(Qt::NoBrush);
  layer.opaquePens = pens;
  for (QPen& opaque : layer.opaquePens) {
    QColor colour = opaque.color();
    colour.setAlpha(255);
    opaque.setColor(colour);
  }
}

// Strokes the link pieces in view, neighbouring pieces of one route as one path; through the
// layer when it is used, short links directly at the pen's alpha.
void strokeLinks(QPainter& painter, const ProjectGraphPaintIndex& index, const std::vector<int>& pieces,
                 const LinkPens& pens, double zoom, LinkLayer& layer) {
  const bool useLayer = layer.used;
  QPainter& layerPainter = layer.painter;
  const QTransform& graphTransform = layer.graph;
  int pen = -1;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const ProjectGraphPaintIndex::Piece& piece = index.piece(pieces[i]);
    const std::size_t first = i;
    if (int(piece.pen) != pen) {
      pen = int(piece.pen);
      if (useLayer) {
        layerPainter.setPen(layer.opaquePens[std::size_t(pen)]);
        // Short links are stroked directly, at the pen's alpha as the painter's opacity.
        painter.setPen(layer.opaquePens[std::size_t(pen)]);
        painter.setOpacity(pens[std::size_t(pen)].color().alphaF());
      } else {
        painter.setPen(pens[std::size_t(pen)]);
      }
    }
    // Neighbouring pieces of one route in view are stroked as one path, so that no cap or dash
    // restarts between them.
    QPainterPath joined;
    const QPainterPath* path = &piece.path;
    if (i + 1 < pieces.size() && pieces[i + 1] == pieces[i] + 1 &&
        index.piece(pieces[i + 1]).link == piece.link) {
      joined = piece.path;
      while (i + 1 < pieces.size() && pieces[i + 1] == pieces[i] + 1 &&
             index.piece(pieces[i + 1]).link == piece.link) {
        ++i;
        joined.connectPath(index.piece(pieces[i]).path);
      }
      path = &joined;
    }
    if (!useLayer) {
      painter.drawPath(*path);
      continue;
    }
    // What the link covers, piece by piece (the box of a long route would be mostly empty), as
    // rectangles without overlaps so that no pixel is blended twice. Caps and joins reach at most
    // the pen's width past the path's control points.
    const double reach = pens[std::size_t(pen)].widthF() * zoom + 2.0;
    QRegion covered;
    for (std::size_t k = first; k <= i; ++k) {
      covered += graphTransform.mapRect(index.piece(pieces[k]).path.controlPointRect())
                     .adjusted(-reach, -reach, reach, reach)
                     .toAlignedRect()
                     .intersected(layer.bounds);
    }
    if (covered.isEmpty()) {
      continue;
    }
    if (covered.boundingRect().height() < kLayerMinimumRows) {
      painter.setWorldTransform(graphTransform);
      painter.drawPath(*path);
      painter.setWorldTransform(QTransform());
      continue;
    }
    layerPainter.setWorldTransform(graphTransform);
    layerPainter.drawPath(*path);
    layerPainter.setWorldTransform(QTransform());
    for (const QRect& box : covered) {
      painter.drawImage(box.topLeft(), *layer.image, box);
      layerPainter.fillRect(box, Qt::transparent);
    }
  }
}

void drawCard(QPainter& painter, const CardStyle& style, const ProjectGraphNode& node, const QRectF& r,
              bool selected) {
  switch (ProjectGraphNodeKind(node.kind)) {
    case ProjectGraphNodeKind::Revision:
      drawRevisionCard(painter, style, node, r, selected);
      break;
    case ProjectGraphNodeKind::Head:
      drawHeadCard(painter, style, node, r, selected);
      break;
    case ProjectGraphNodeKind::Server:
      drawServerCard(painter, style, node, r, selected);
      break;
    default:
      drawProjectCard(painter, style, node, r, selected);
      break;
  }
}

void drawOmission(QPainter& painter, const CardStyle& style, const QRectF& r, int hiddenCount) {
  painter.setPen(graphPen(withAlpha(style.highlight, 180), 2, Qt::SquareCap, Qt::DashLine));
  painter.setBrush(withAlpha(style.highlight, 28));
  painter.drawRoundedRect(r, 10, 10);
  painter.setPen(style.text);
  painter.drawText(
      r.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap,
      QCoreApplication::translate("ProjectRevisionGraph", "+ %n hidden revision(s)\nClick to unfold", nullptr,
                                  hiddenCount));
}

}  // namespace

QString ProjectRevisionGraph::revisionDisplayTitle(const ProjectGraphNode& node) {
  const QString source = node.revisionId.isEmpty() ? node.id : node.revisionId;
  const QString shortForm = ZoftaIdentity::shortLabel(source);
  if (!shortForm.isEmpty() && node.title.endsWith(shortForm)) {
    const QString rest = node.title.chopped(shortForm.size()).trimmed();
    return rest.isEmpty() ? node.title : rest;
  }
  return node.title;
}

void ProjectRevisionGraph::paintEvent(QPaintEvent*) {
  ++paintCount_;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPalette& pal = palette();
  CardStyle style = cardStyleOf(pal, font(), &cardTexts_);
  const QColor base = pal.color(QPalette::Current, QPalette::Base);
  painter.fillRect(rect(), base);
  const double spacing = kGridSpacing * zoom_;
  if (spacing >= kGridMinimumPixels) {
    paintDotGrid(painter, base, style.placeholder, spacing, cameraOffset_, width(), height());
  }
  if (displayNodes_.isEmpty()) {
    painter.setPen(style.placeholder);
    painter.drawText(
        QRectF(rect()).adjusted(24, 24, -24, -24), Qt::AlignCenter,
        QCoreApplication::translate("ProjectRevisionGraph",
                                    "No revisions to display\nSelect a project or create a branch."));
    return;
  }

  painter.save();
  painter.translate(cameraOffset_);
  painter.scale(zoom_, zoom_);
  // Only what can touch the window is drawn; the margin covers the widest pen.
  const double margin = 4.0;
  const QRectF visible = QRectF(mapToGraph(QPointF(0, 0)), mapToGraph(QPointF(width(), height())))
                             .adjusted(-margin, -margin, margin, margin);
  if (paintIndexDirty_) {
    paintIndex_->build(displayNodes_, omissions_, displayIndex_, topDown_);
    paintIndexDirty_ = false;
  }
  std::vector<int>& pieces = paintPieces_;
  std::vector<int>& cards = paintCards_;
  paintIndex_->query(visible, pieces, cards);
  painter.setBrush(Qt::NoBrush);
  const LinkPens pens{graphPen(withAlpha(style.highlight, 145), 2.5, Qt::RoundCap),
                      graphPen(withAlpha(style.highlight, 145), 2.5, Qt::RoundCap),
                      graphPen(withAlpha(style.highlight, 145), 2.5, Qt::RoundCap, Qt::DashLine),
                      graphPen(withAlpha(style.highlight, 115), 3, Qt::RoundCap),
                      graphPen(withAlpha(kHeadGreen, 190), 2.5, Qt::SquareCap)};
  // The layer needs whole device pixels, so a scaled device strokes the links directly.
  const bool wholePixels = painter.device() != nullptr && painter.device()->devicePixelRatioF() == 1.0;
  LinkLayer layer;
  layer.graph = painter.worldTransform();
  layer.bounds = QRect(QPoint(0, 0), size());
  if (wholePixels && !pieces.empty()) {
    beginLinkLayer(layer, paintIndex_->linkLayer(size()), pens);
    painter.setWorldTransform(QTransform());
  }
  strokeLinks(painter, *paintIndex_, pieces, pens, zoom_, layer);
  if (layer.used) {
    painter.setOpacity(1.0);
    painter.setWorldTransform(layer.graph);
    style.layer.layer = &layer.painter;
    style.layer.image = layer.image;
    style.layer.graph = layer.graph;
    style.layer.bounds = layer.bounds;
  }
  style.layer.target = &painter;
  // Card images need whole device pixels too.
  if (wholePixels) {
    paintIndex_->beginCardSprites(zoom_);
    style.sprites = paintIndex_.get();
    style.graph = layer.graph;
    style.zoom = zoom_;
  }
  for (const int card : cards) {
    const ProjectGraphNode& node = displayNodes_[card];
    const QRectF r = nodeRect(node);
    if (r.adjusted(-margin, -margin, margin, margin).intersects(visible)) {
      drawCard(painter, style, node, r, node.id == selectedId_);
    }
  }
  if (layer.used) {
    layer.painter.end();
  }
  painter.setFont(style.small);
  for (const Omission& omission : omissions_) {
    const QRectF r = omissionRect(omission);
    if (r.adjusted(-margin, -margin, margin, margin).intersects(visible)) {
      drawOmission(painter, style, r, omission.hiddenCount);
    }
  }
  painter.restore();
}

}  // namespace velto::app
