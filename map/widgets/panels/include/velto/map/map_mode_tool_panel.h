#pragma once

// The sidebar panel of one map mode: a fixed-width, vertically scrolling area around the mode's
// controls, with room above it for the mode selector.

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace velto::map {

class MapModeToolPanel : public QWidget {
public:
  enum class ScrollbarWidthPolicy : int {
    KeepWidth = 0,          // a vertical scroll bar takes its room from the controls
    AddScrollbarWidth = 1,  // the panel widens by the scroll bar while the scroll bar is needed
  };

  MapModeToolPanel(QWidget* controls, int width, ScrollbarWidthPolicy policy, bool frameless,
                   QWidget* parent = nullptr);

  // Only the first non-null selector is taken; it goes above the scroll area.
  void setModeSelector(QWidget* selector);

  QWidget* controls() const { return controls_; }
  QWidget* modeSelector() const { return modeSelector_; }
  QScrollArea* scrollArea() const { return scrollArea_; }

  void setMapFullscreen(bool fullscreen) { setVisible(!fullscreen); }

private:
  QWidget* controls_;
  QWidget* modeSelector_ = nullptr;
  QScrollArea* scrollArea_;
  QVBoxLayout* layout_;
};

}  // namespace velto::map
