/*
 * Puts a widget of controls into a fixed-width column that scrolls vertically and never sideways.
 * The constructor hands the controls to a scroll area, which takes ownership of them, and on
 * request lets the column widen while the vertical scroll bar is needed. setModeSelector can later
 * place one selector above the scroll area, where it stays put while the controls scroll.
 */
#include <velto/map/map_mode_tool_panel.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velto::map {

MapModeToolPanel::MapModeToolPanel(QWidget* controls, int width, ScrollbarWidthPolicy policy, bool frameless,
                                   QWidget* parent)
    : QWidget(parent),
      controls_(controls),
      scrollArea_(new QScrollArea(this)),
      layout_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("mapModeToolPanel"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  scrollArea_->setObjectName(QStringLiteral("mapModeToolsScrollArea"));
  scrollArea_->setMinimumWidth(width);
  scrollArea_->setMaximumWidth(width);
  scrollArea_->setWidgetResizable(true);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scrollArea_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  if (frameless) {
    scrollArea_->setFrameShape(QFrame::NoFrame);
  }
  if (policy == ScrollbarWidthPolicy::AddScrollbarWidth) {
    // Widening keeps the controls at their full width while the scroll bar shows.
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    // minimum < maximum means the controls are taller than the view. With a width of 210 and a bar
    // hint of 15 the column becomes 225, and returns to 210 once everything fits.
    connect(bar, &QScrollBar::rangeChanged, scrollArea_,
            [area = scrollArea_, bar, width](int minimum, int maximum) {
              const int total = minimum < maximum ? width + bar->sizeHint().width() : width;
              area->setMinimumWidth(total);
              area->setMaximumWidth(total);
            });
  }
  scrollArea_->setWidget(controls_);
  layout_->addWidget(scrollArea_, 0);
}

void MapModeToolPanel::setModeSelector(QWidget* selector) {
  // The first selector stays; null and later calls change nothing.
  if (selector == nullptr || modeSelector_ != nullptr) {
    return;
  }
  modeSelector_ = selector;
  layout_->insertWidget(0, selector, 0);
}

}  // namespace velto::map
