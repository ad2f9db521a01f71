#pragma once

// The page of the map tab that lays a sidebar beside the one visible map viewport. It takes both
// out of the container that built them (the controller), which it keeps hidden and owns.

#include <QWidget>

namespace velto::map {

class MapModeToolPanel;

class MapWorkspaceViewportPage : public QWidget {
public:
  MapWorkspaceViewportPage(QWidget* controller, MapModeToolPanel* toolPanel, QWidget* viewport,
                           QWidget* parent = nullptr);
  ~MapWorkspaceViewportPage() override;

  // The widget that fullscreen hides; the layout is not touched.
  void setSidebarWidget(QWidget* sidebar) { sidebar_ = sidebar; }
  void setMapFullscreen(bool fullscreen);

  QWidget* controller() const { return controller_; }
  MapModeToolPanel* toolPanel() const { return toolPanel_; }
  QWidget* sidebarWidget() const { return sidebar_; }
  QWidget* viewport() const { return viewport_; }

private:
  QWidget* controller_;
  MapModeToolPanel* toolPanel_;
  QWidget* sidebar_;
  QWidget* viewport_;
};

}  // namespace velto::map
