/*
 * Moves a tool panel and a viewport out of the controller that built them into one horizontal row,
 * and keeps the controller as a hidden child, since its hooks still serve both.
 */
#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_workspace_viewport_page.h>

#include <QHBoxLayout>
#include <QLayout>

namespace velto::map {

MapWorkspaceViewportPage::MapWorkspaceViewportPage(QWidget* controller, MapModeToolPanel* toolPanel,
                                                   QWidget* viewport, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      toolPanel_(toolPanel),
      sidebar_(toolPanel),
      viewport_(viewport) {
  if (QLayout* layout = controller_->layout()) {
    layout->removeWidget(toolPanel_);
    layout->removeWidget(viewport_);
  }
  controller_->setParent(this);
  controller_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // addWidget() makes the page their parent, so the hidden controller does not hide them; stretch
  // 0 and 1 give the spare width to the viewport.
  layout->addWidget(toolPanel_, 0);
  layout->addWidget(viewport_, 1);
  toolPanel_->show();
  viewport_->show();
}

MapWorkspaceViewportPage::~MapWorkspaceViewportPage() {
  // The controller's hooks and connections reach into the panel and viewport it built; it goes
  // first, while they still exist.
  delete controller_;
}

void MapWorkspaceViewportPage::setMapFullscreen(bool fullscreen) {
  // With the sidebar hidden, the layout gives its width to the viewport; a null sidebar is
  // skipped.
  if (sidebar_)
    sidebar_->setVisible(!fullscreen);
}

}  // namespace velto::map
