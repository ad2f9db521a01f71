/*
 * Builds a dock around a static help page and shows or hides it from three independent flags. Each
 * setter stores its flag and recomputes the visibility at once, so callers can report their state
 * in any order. Closing the dock clears the user's flag too, which keeps a later change of the
 * other two from bringing the guide back before setRequestedVisible(true).
 */
#include "velto/map/map_editor_guide_dock.h"

#include <QCloseEvent>
#include <QTextBrowser>

namespace velto::map {

namespace {

constexpr int kGuideWidth = 380;
constexpr int kGuideDocumentMargin = 12;

// English on purpose: the guide is a fixed reference card.
QString guideHtml() {
  return QStringLiteral(
      "<h2>Map Editor Controls</h2>"
      "<p><b>Left mouse:</b> navigate and select<br><b>Right mouse:</b> place and edit</p>"
      "<h3>Navigate and select</h3>"
      "<ul>"
      "<li><b>Left-drag map:</b> pan</li>"
      "<li><b>Mouse wheel:</b> zoom in and out</li>"
      "<li><b>Left-click:</b> select an element</li>"
      "<li><b>Shift + left-click:</b> add or remove an element from the selection</li>"
      "<li><b>Select tool + right-drag map:</b> rectangle selection</li>"
      "<li><b>Del:</b> delete the selected elements</li>"
      "</ul>"
      "<h3>Place elements</h3>"
      "<ul>"
      "<li><b>Nodes:</b> choose a node tool, then right-click the map</li>"
      "<li><b>Pipes:</b> right-click the start node, optional bend points, then the end node</li>"
      "<li><b>Pumps and valves:</b> right-click the two nodes to connect</li>"
      "<li><b>Demand points:</b> place the point, then right-click it and choose <i>Attach to network</i>, "
      "then right-click a junction or any position on a pipe</li>"
      "</ul>"
      "<h3>Edit elements</h3>"
      "<ul>"
      "<li><b>Right-click an element:</b> open its editing menu</li>"
      "<li><b>Right-click a pipe segment:</b> add a vertex</li>"
      "<li><b>Right-click a pipe vertex:</b> move, delete, or convert it to a junction</li>"
      "<li><b>Demand-point attachment:</b> attachment lines and handles stay visible, and right-clicking a "
      "handle offers move, reattach, detach, or converting a pipe attachment to a junction</li>"
      "<li>After choosing a move action, <b>right-click to confirm</b></li>"
      "<li>During an entity, pipe-vertex or demand-point attachment move, pressing <b>Esc</b> cancels</li>"
      "</ul>"
      "<p><b>Esc:</b> cancel the active action; otherwise return to selection mode</p>");
}

}  // namespace

MapEditorGuideDock::MapEditorGuideDock(QWidget* parent)
    : QDockWidget(QStringLiteral("Map Editor Guide"), parent) {
  setMinimumWidth(kGuideWidth);
  resize(kGuideWidth, height());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
              QDockWidget::DockWidgetFloatable);

  auto* browser = new QTextBrowser(this);
  browser->setReadOnly(true);
  // With both link switches off, a link added to the page would neither navigate the browser away
  // from the guide nor start an external program.
  browser->setOpenLinks(false);
  browser->setOpenExternalLinks(false);
  browser->setFrameShape(QFrame::NoFrame);
  browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  browser->setTextInteractionFlags(Qt::TextSelectableByMouse);
  browser->document()->setDocumentMargin(kGuideDocumentMargin);
  browser->setHtml(guideHtml());
  setWidget(browser);
}

// With the initial flags (false, true, true) this is false until setMapEditorActive(true) arrives;
// after that, any one of the three can hide the dock again.
bool MapEditorGuideDock::shouldBeVisible() const {
  return mapEditorActive_ && editNetworkSectionActive_ && requestedVisible_;
}

void MapEditorGuideDock::updateVisibility() {
  setVisible(shouldBeVisible());
}

void MapEditorGuideDock::setMapEditorActive(bool active) {
  mapEditorActive_ = active;
  updateVisibility();
}

void MapEditorGuideDock::setEditNetworkSectionActive(bool active) {
  editNetworkSectionActive_ = active;
  updateVisibility();
}

void MapEditorGuideDock::setRequestedVisible(bool visible) {
  requestedVisible_ = visible;
  updateVisibility();
}

// Hiding through setVisible(false) sends no close event, so updateVisibility() does not lead here
// and a change of map mode leaves the user's wish intact. The flag is cleared before the signal,
// so a receiver that asks shouldBeVisible() or calls setRequestedVisible(false) already meets the
// new state.
void MapEditorGuideDock::closeEvent(QCloseEvent* event) {
  requestedVisible_ = false;
  emit requestedVisibilityChanged(false);
  QDockWidget::closeEvent(event);
}

}  // namespace velto::map
