// Painter drawing of the revision graph: background, dot grid, links, cards and omission cards.

#include "velto/app/projects/project_revision_graph.h"

#include "velto/app/projects/zofta_identity.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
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

// Which way links run on screen: parents above their children when drawn top-down.
class LinkGeometry {
public:
  LinkGeometry(bool topDown, const QRectF& visible) : s_(topDown ? 1.0 : -1.0), visible_(visible) {}
  // Whether a curve through these points (ends and controls hold it) can touch the window.
  bool mayShow(QPointF a, QPointF c, double k, const QList<QPointF>* route = nullptr) const {
    double left = std::min(a.x(), c.x());
    double right = std::max(a.x(), c.x());
    double top = std::min({a.y(), c.y(), a.y() + k * s_, c.y() - k * s_});
    double bottom = std::max({a.y(), c.y(), a.y() + k * s_, c.y() - k * s_});
    if (route != nullptr) {
      for (const QPointF& p : *route) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
      }
    }
    return right >= visible_.left() && left <= visible_.right() && bottom >= visible_.top() &&
           top <= visible_.bottom();
  }
  bool mayShow(const QRectF& card) const { return card.intersects(visible_); }
  // Also for boxes without extent (a straight vertical segment).
  bool boxMayShow(const QRectF& box) const {
    return box.right() >= visible_.left() && box.left() <= visible_.right() &&
           box.bottom() >= visible_.top() && box.top() <= visible_.bottom();
  }
  double sign() const { return s_; }
  QPointF outgoing(const ProjectGraphNode& n) const {
    return n.position + QPointF(0, s_ * projectGraphCardSize(n.kind).height() / 2.0);
  }
  QPointF incoming(const ProjectGraphNode& n) const {
    return n.position - QPointF(0, s_ * projectGraphCardSize(n.kind).height() / 2.0);
  }
  QPointF outgoing(const ProjectGraphOmission& o) const { return o.center + QPointF(0, 29.0 * s_); }
  QPointF incoming(const ProjectGraphOmission& o) const { return o.center - QPointF(0, 29.0 * s_); }

  QPainterPath connector(QPointF a, QPointF c, double k) const {
    QPainterPath path(a);
    if (std::abs(a.x() - c.x()) < 0.01) {
      path.lineTo(c);
    } else {
      path.cubicTo(QPointF(a.x(), a.y() + k * s_), QPointF(c.x(), c.y() - k * s_), c);
    }
    return path;
  }
  QPainterPath cubic(QPointF a, QPointF c, double k) const {
    QPainterPath path(a);
    path.cubicTo(QPointF(a.x(), a.y() + k * s_), QPointF(c.x(), c.y() - k * s_), c);
    return path;
  }
  // A laid-out route when it has the form of cubic segments, else the standard connector.
  QPainterPath routeOr(const QList<QPointF>* route, QPointF a, QPointF c, double k) const {
    if (route == nullptr || route->size() <= 3 || (route->size() - 1) % 3 != 0) {
      return connector(a, c, k);
    }
    // Long merges cross thousands of layers: only segments that can touch the window are
    // added, each run starting where its first segment starts.
    QPainterPath path;
    bool open = false;
    for (qsizetype i = 1; i + 2 < route->size(); i += 3) {
      const QPointF& from = route->at(i - 1);
      const QPointF& c1 = route->at(i);
      const QPointF& c2 = route->at(i + 1);
      const QPointF& to = route->at(i + 2);
      const QRectF box(
          QPointF(std::min({from.x(), c1.x(), c2.x(), to.x()}), std::min({from.y(), c1.y(), c2.y(), to.y()})),
          QPointF(std::max({from.x(), c1.x(), c2.x(), to.x()}),
                  std::max({from.y(), c1.y(), c2.y(), to.y()})));
      if (!boxMayShow(box)) {
        open = false;
        continue;
      }
      if (!open) {
        path.moveTo(from);
        open = true;
      }
      path.cubicTo(c1, c2, to);
    }
    return path;
  }

private:
  double s_;
  QRectF visible_;
};

void drawText(QPainter& painter, const QFont& font, const QColor& colour, const QRectF& box,
              const QString& text, bool elide) {
  painter.setFont(font);
  painter.setPen(colour);
  const QString shown =
      elide ? painter.fontMetrics().elidedText(text, Qt::ElideRight, int(box.width())) : text;
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

struct CardStyle {
  QFont bold;
  QFont small;
  QColor text;
  QColor placeholder;
  QColor highlight;
  QColor window;
};

void drawRevisionCard(QPainter& painter, const CardStyle& style, const ProjectGraphNode& node,
                      const QRectF& r, bool selected) {
  painter.setBrush(style.window);
  painter.setPen(selected ? graphPen(style.highlight, 3, Qt::SquareCap)
                          : graphPen(withAlpha(style.placeholder, 125), 1.4, Qt::SquareCap));
  painter.drawRoundedRect(r, 12, 12);
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.highlight);
    painter.drawRoundedRect(QRectF(r.x(), r.y() + 10, 5, r.height() - 20), 2, 2);
  }
  const double w = r.width();
  drawText(painter, style.bold, style.text, QRectF(r.x() + 16, r.y() + 10, w - 28, 24),
           ProjectRevisionGraph::revisionDisplayTitle(node), true);
  drawText(painter, style.small, style.placeholder, QRectF(r.x() + 16, r.y() + 38, w - 28, 20), node.caption,
           true);
}

void drawHeadCard(QPainter& painter, const CardStyle& style, const ProjectGraphNode& node, const QRectF& r,
                  bool selected) {
  painter.setPen(selected ? graphPen(withAlpha(kHeadGreen, 255), 3.2, Qt::SquareCap)
                          : graphPen(withAlpha(kHeadGreen, 175), 1.8, Qt::SquareCap));
  painter.setBrush(withAlpha(kHeadGreen, selected ? 100 : 35));
  painter.drawRoundedRect(r, 11, 11);
  const double w = r.width();
  const double h = r.height();
  drawText(painter, style.bold, style.text, QRectF(r.x() + 13, r.y() + 6, w - 24, h - 35), node.title, true);
  drawText(painter, style.small, withAlpha(kHeadGreen, 235), QRectF(r.x() + 13, r.y() + 34, w - 24, h - 41),
           node.caption, false);
}

void drawServerCard(QPainter& painter, const CardStyle& style, const ProjectGraphNode& node, const QRectF& r,
                    bool selected) {
  const QColor base = node.personal ? kPersonalAmber : (node.pending ? kPendingGrey : kDatabaseTeal);
  painter.setPen(selected ? graphPen(withAlpha(base, 255), 3.4, Qt::SquareCap)
                          : graphPen(withAlpha(base, 230), 2.2, Qt::SquareCap));
  const int fill = node.personal ? (selected ? 185 : 145) : (selected ? 100 : 64);
  painter.setBrush(withAlpha(base, fill));
  painter.drawRoundedRect(r, 15, 15);
  const double x = r.x();
  const double y = r.y();
  const double w = r.width();
  const double h = r.height();
  painter.setPen(graphPen(base, 1.7, Qt::SquareCap));
  painter.setBrush(withAlpha(base, 45));
  painter.drawRoundedRect(QRectF(x + 16, y + 20, 27, 26), 5, 5);
  painter.drawEllipse(QRectF(x + 16, y + 20, 27, 8));
  painter.drawArc(QRectF(x + 16, y + 29, 27, 8), 180 * 16, 180 * 16);
  const QString title = node.personal ? QStringLiteral("\u265B ") + node.title : node.title;
  drawText(painter, style.bold, style.text, QRectF(x + 53, y + 10, w - 86, h - 39), title, true);
  drawText(painter, style.small, style.placeholder, QRectF(x + 53, y + 40, w - 65, h - 49), node.caption,
           false);
  if (node.statusColor.isValid()) {
    painter.setPen(graphPen(withAlpha(kStatusRing, 210), 1.1, Qt::SquareCap));
    painter.setBrush(node.statusColor);
    painter.drawEllipse(QRectF(x + w - 25, y + 12, 12, 12));
  }
}

void drawProjectCard(QPainter& painter, const CardStyle& style, const ProjectGraphNode& node, const QRectF& r,
                     bool selected) {
  painter.setPen(selected ? graphPen(withAlpha(style.highlight, 255), 3.4, Qt::SquareCap)
                          : graphPen(withAlpha(style.highlight, 140), 1.6, Qt::SquareCap));
  painter.setBrush(withAlpha(style.highlight, selected ? 100 : 24));
  painter.drawRoundedRect(r, 11, 11);
  const double w = r.width();
  const double h = r.height();
  drawText(painter, style.bold, style.text, QRectF(r.x() + 15, r.y() + 8, w - 27, h - 39), node.title, true);
  drawText(painter, style.small, style.placeholder, QRectF(r.x() + 15, r.y() + 34, w - 27, h - 42),
           node.caption, true);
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
  CardStyle style;
  style.text = pal.color(QPalette::Current, QPalette::Text);
  style.placeholder = pal.color(QPalette::Current, QPalette::PlaceholderText);
  style.highlight = pal.color(QPalette::Current, QPalette::Highlight);
  style.window = pal.color(QPalette::Current, QPalette::Window);
  style.bold = font();
  style.bold.setWeight(QFont::Bold);
  style.small = font();
  style.small.setPointSizeF(std::max(font().pointSizeF() - 1.0, 7.0));
  painter.fillRect(rect(), pal.color(QPalette::Current, QPalette::Base));

  const double spacing = kGridSpacing * zoom_;
  if (spacing >= kGridMinimumPixels) {
    painter.setPen(graphPen(withAlpha(style.placeholder, 27), 1, Qt::SquareCap));
    const double x0 = std::fmod(cameraOffset_.x(), spacing);
    const double y0 = std::fmod(cameraOffset_.y(), spacing);
    for (double y = y0; y < height(); y += spacing) {
      for (double x = x0; x < width(); x += spacing) {
        painter.drawPoint(QPointF(x, y));
      }
    }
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
  // Link ends are found through the display's id index, kept with the display.
  const auto displayed = [this](const QString& id) -> const ProjectGraphNode* {
    const auto found = displayIndex_.constFind(id);
    return found == displayIndex_.cend() ? nullptr : &displayNodes_[found.value()];
  };
  // Only what can touch the window is drawn; the margin covers the widest pen.
  const double margin = 4.0;
  const QRectF visible = QRectF(mapToGraph(QPointF(0, 0)), mapToGraph(QPointF(width(), height())))
                             .adjusted(-margin, -margin, margin, margin);
  const LinkGeometry geometry(topDown_, visible);
  painter.setBrush(Qt::NoBrush);

  const QPen treePen = graphPen(withAlpha(style.highlight, 145), 2.5, Qt::RoundCap);
  painter.setPen(treePen);
  for (const ProjectGraphNode& node : displayNodes_) {
    const ProjectGraphNode* parent = displayed(node.treeParentId);
    if (parent != nullptr) {
      const QPointF a = geometry.outgoing(*parent);
      const QPointF c = geometry.incoming(node);
      const double k = std::max(0.45 * std::abs(c.y() - a.y()), 24.0);
      if (geometry.mayShow(a, c, k)) {
        painter.drawPath(geometry.connector(a, c, k));
      }
    }
  }
  for (const Omission& omission : omissions_) {
    const ProjectGraphNode* descendant = displayed(omission.descendantId);
    const ProjectGraphNode* project = descendant != nullptr ? displayed(descendant->projectNodeId) : nullptr;
    if (omission.ancestorId.isEmpty() && project != nullptr) {
      const QPointF start = project->position + QPointF(0, 34.0 * geometry.sign());
      if (geometry.mayShow(start, geometry.incoming(omission), 40)) {
        painter.drawPath(geometry.connector(start, geometry.incoming(omission), 40));
      }
    }
  }
  painter.setPen(graphPen(withAlpha(style.highlight, 145), 2.5, Qt::RoundCap, Qt::DashLine));
  for (const Omission& omission : omissions_) {
    const ProjectGraphNode* descendant = displayed(omission.descendantId);
    if (descendant == nullptr) {
      continue;
    }
    const ProjectGraphNode* ancestor = displayed(omission.ancestorId);
    if (ancestor != nullptr &&
        geometry.mayShow(geometry.outgoing(*ancestor), geometry.incoming(omission), 40)) {
      painter.drawPath(geometry.cubic(geometry.outgoing(*ancestor), geometry.incoming(omission), 40));
    }
    if (geometry.mayShow(geometry.outgoing(omission), geometry.incoming(*descendant), 40)) {
      painter.drawPath(geometry.cubic(geometry.outgoing(omission), geometry.incoming(*descendant), 40));
    }
  }
  painter.setPen(graphPen(withAlpha(style.highlight, 115), 3, Qt::RoundCap));
  for (const ProjectGraphNode& node : displayNodes_) {
    for (const QString& parentId : node.parentIds) {
      if (const ProjectGraphNode* parent = displayed(parentId)) {
        const auto route = node.edgeRoutes.constFind(parentId);
        const QList<QPointF>* points = route == node.edgeRoutes.cend() ? nullptr : &route.value();
        if (geometry.mayShow(geometry.outgoing(*parent), geometry.incoming(node), 42, points)) {
          painter.drawPath(geometry.routeOr(points, geometry.outgoing(*parent), geometry.incoming(node), 42));
        }
      }
    }
  }
  painter.setPen(graphPen(withAlpha(kHeadGreen, 190), 2.5, Qt::SquareCap));
  for (const ProjectGraphNode& node : displayNodes_) {
    const ProjectGraphNode* target = displayed(node.headTargetId);
    if (node.kind == qint32(ProjectGraphNodeKind::Head) && target != nullptr &&
        target->kind == qint32(ProjectGraphNodeKind::Revision)) {
      const auto route = node.edgeRoutes.constFind(node.headTargetId);
      const QList<QPointF>* points = route == node.edgeRoutes.cend() ? nullptr : &route.value();
      if (geometry.mayShow(geometry.outgoing(*target), geometry.incoming(node), 42, points)) {
        painter.drawPath(geometry.routeOr(points, geometry.outgoing(*target), geometry.incoming(node), 42));
      }
    }
  }

  for (const ProjectGraphNode& node : displayNodes_) {
    const QRectF r = nodeRect(node);
    if (!geometry.mayShow(r.adjusted(-margin, -margin, margin, margin))) {
      continue;
    }
    const bool selected = node.id == selectedId_;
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
  painter.setFont(style.small);
  for (const Omission& omission : omissions_) {
    const QRectF r = omissionRect(omission);
    if (!geometry.mayShow(r.adjusted(-margin, -margin, margin, margin))) {
      continue;
    }
    painter.setPen(graphPen(withAlpha(style.highlight, 180), 2, Qt::SquareCap, Qt::DashLine));
    painter.setBrush(withAlpha(style.highlight, 28));
    painter.drawRoundedRect(r, 10, 10);
    painter.setPen(style.text);
    painter.drawText(
        r.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap,
        QCoreApplication::translate("ProjectRevisionGraph", "+ %n hidden revision(s)\nClick to unfold",
                                    nullptr, omission.hiddenCount));
  }
  painter.restore();
}

}  // namespace velto::app
