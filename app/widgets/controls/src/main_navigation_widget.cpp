/*
 * Combines a vertical icon bar with a stack of pages. The page stack holds the real current page;
 * a click or key in the bar calls a function supplied by the navigation widget, which switches the
 * stack, tells the bar which page to mark and then emits the change. The bar computes item
 * rectangles on demand from its height, and painting, hit testing and tooltips share them. Inside
 * the bar, hover and focus are positions in the item list, whereas the current value is a page
 * index.
 */
#include <velto/app/widgets/main_navigation_widget.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QToolTip>

#include <algorithm>

namespace velto::app {

namespace {
// The painted widths in paintEvent are literals matched to this bar width, so they have to change
// with it.
constexpr int kBarWidth = 56;
constexpr int kMinSlot = 32;
constexpr int kMaxSlot = 56;
}  // namespace

MainNavigationWidget::MainNavigationWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  bar = new MainNavigationBar(this);
  pageHost = new QWidget(this);
  pageStack = new QStackedLayout(pageHost);
  pageStack->setContentsMargins(0, 0, 0, 0);
  pageStack->setSpacing(0);

  layout->addWidget(bar, 0);
  layout->addWidget(pageHost, 1);
  // The bar does not mark a clicked item by itself; the mark comes back through setCurrentIndex,
  // which keeps bar and stack in step.
  bar->setActivateFunction([this](int index) { setCurrentIndex(index); });
}

MainNavigationWidget::~MainNavigationWidget() = default;

// Adds the page to the stack, which makes it a child of the page host, and returns its index, or
// -1 for a null page. The title is a source text that the bar translates when it shows the
// tooltip.
int MainNavigationWidget::addPage(QWidget* page, const QIcon& icon, const QString& title,
                                  Placement placement) {
  if (page == nullptr) {
    return -1;
  }
  const int index = pageStack->addWidget(page);
  bar->addItem(MainNavigationBar::Item{index, icon, title, placement});
  // A stacked layout makes its first page current on its own, so the bar has to be told here.
  // currentChanged is not emitted for this.
  if (index == pageStack->currentIndex()) {
    bar->setCurrentIndex(index);
  }
  return index;
}

void MainNavigationWidget::setCurrentIndex(int index) {
  if (index < 0 || index >= count()) {
    return;
  }
  // The previous index is read before the switch. Stack and bar are both updated before the
  // signal, so a slot sees them agree; choosing the current page again emits nothing, and an index
  // out of range is ignored.
  const int previous = pageStack->currentIndex();
  pageStack->setCurrentIndex(index);
  bar->setCurrentIndex(index);
  if (index != previous) {
    emit currentChanged(index);
  }
}

int MainNavigationWidget::currentIndex() const {
  return pageStack->currentIndex();
}

QWidget* MainNavigationWidget::currentWidget() const {
  return pageStack->currentWidget();
}

int MainNavigationWidget::count() const {
  return pageStack->count();
}

void MainNavigationWidget::setNavigationBarVisible(bool visible) {
  bar->setVisible(visible);
}

MainNavigationBar::MainNavigationBar(QWidget* parent) : QWidget(parent) {
  setFixedWidth(kBarWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setAttribute(Qt::WA_MouseTracking);
  setFocusPolicy(Qt::ClickFocus);
}

MainNavigationBar::~MainNavigationBar() = default;

void MainNavigationBar::addItem(const Item& item) {
  items.append(item);
  updateGeometry();
  update();
}

void MainNavigationBar::setCurrentIndex(int index) {
  if (current == index) {
    return;
  }
  current = index;
  update();
}

// Shares the height among the items within fixed limits: at 400 pixels, 10 items get 40 each, 5
// items would get 80 and are held to 56, and 20 items would get 20 and are raised to 32. The early
// return avoids dividing by zero.
int MainNavigationBar::slotHeight() const {
  if (items.isEmpty()) {
    return kMaxSlot;
  }
  return std::clamp(height() / static_cast<int>(items.size()), kMinSlot, kMaxSlot);
}

int MainNavigationBar::iconSide() const {
  // A slot of 40 gives an icon of 28; a slot of 56 is capped at 40 and a slot of 32 is raised to
  // 24.
  return std::clamp(slotHeight() - 12, 24, 40);
}

// Top items stack downwards from the upper edge, and the others are measured up from the lower
// edge. Both groups keep the order in which they were added. An invalid position gives an empty
// rectangle, which contains no point.
QRect MainNavigationBar::itemRect(int position) const {
  if (position < 0 || position >= items.size()) {
    return {};
  }
  const int slot = slotHeight();
  const auto placement = items[position].placement;
  int y = 0;
  if (placement == MainNavigationWidget::Top) {
    const auto before = std::count_if(items.begin(), items.begin() + position,
                                      [](const Item& i) { return i.placement == MainNavigationWidget::Top; });
    y = static_cast<int>(before) * slot;
  } else {
    // The count includes the item itself, so the last Bottom item ends at the lower edge. With a
    // height of 600, a slot of 56 and three such items, they start at 432, 488 and 544.
    const auto fromHere = std::count_if(items.begin() + position, items.end(), [](const Item& i) {
      return i.placement == MainNavigationWidget::Bottom;
    });
    y = height() - static_cast<int>(fromHere) * slot;
  }
  return QRect(0, y, kBarWidth, slot);
}

int MainNavigationBar::itemAt(const QPoint& point) const {
  for (int i = 0; i < items.size(); ++i) {
    if (itemRect(i).contains(point)) {
      return i;
    }
  }
  return -1;
}

// Translates the current page index into a list position, or -1 if no item carries it.
int MainNavigationBar::positionOfCurrent() const {
  for (int i = 0; i < items.size(); ++i) {
    if (items[i].index == current) {
      return i;
    }
  }
  return -1;
}

// keyPressEvent relies on the repaint requested here to move its focus frame, so update() is
// needed even when nothing was hovered.
void MainNavigationBar::clearHover() {
  hover = -1;
  unsetCursor();
  update();
}

bool MainNavigationBar::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) {
    return QWidget::event(event);
  }
  auto* help = static_cast<QHelpEvent*>(event);
  const int position = itemAt(help->pos());
  if (position >= 0 && !items[position].title.isEmpty()) {
    const QString text =
        QCoreApplication::translate("MainNavigationWidget", items[position].title.toUtf8().constData());
    // The rectangle makes Qt hide the tooltip once the cursor leaves this item.
    QToolTip::showText(help->globalPos(), text, this, itemRect(position));
  } else {
    QToolTip::hideText();
    // An ignored tooltip event is offered to the parent widget, even though this method returns
    // true.
    event->ignore();
  }
  return true;
}

void MainNavigationBar::mousePressEvent(QMouseEvent* event) {
  const int position = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : -1;
  if (position < 0) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Set before setFocus, so that focusInEvent finds a valid position and does not replace it with
  // the current page.
  focus = position;
  setFocus(Qt::MouseFocusReason);
  if (activateFunction) {
    activateFunction(items[position].index);
  }
  update();
  event->accept();
}

void MainNavigationBar::mouseMoveEvent(QMouseEvent* event) {
  const int position = itemAt(event->position().toPoint());
  if (position >= 0) {
    // Tracking delivers a move event for each small motion; repainting only when the item changes
    // keeps that cheap.
    if (position != hover) {
      hover = position;
      setCursor(Qt::PointingHandCursor);
      update();
    }
  } else if (hover >= 0) {
    clearHover();
  }
  QWidget::mouseMoveEvent(event);
}

void MainNavigationBar::keyPressEvent(QKeyEvent* event) {
  const int n = static_cast<int>(items.size());
  if (n == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Starts from the focused item, else from the current page, else from the first item. The arrow
  // keys, Home and End move only the focus frame and stop at the ends; the page changes on Space,
  // Return or Enter. Movement follows the order of the list.
  int position = focus >= 0 ? focus : std::max(positionOfCurrent(), 0);
  switch (event->key()) {
    case Qt::Key_Up:
      position = std::max(position - 1, 0);
      break;
    case Qt::Key_Down:
      position = std::min(position + 1, n - 1);
      break;
    case Qt::Key_Home:
      position = 0;
      break;
    case Qt::Key_End:
      position = n - 1;
      break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (position < n && activateFunction) {
        activateFunction(items[position].index);
      }
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  focus = position;
  clearHover();
  event->accept();
}

void MainNavigationBar::focusInEvent(QFocusEvent* event) {
  // A position from an earlier visit is kept, so the frame returns to where it was. Losing focus
  // just repaints, as paintEvent draws the frame only while the bar has focus.
  if (focus < 0) {
    focus = positionOfCurrent();
  }
  update();
  QWidget::focusInEvent(event);
}

void MainNavigationBar::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void MainNavigationBar::leaveEvent(QEvent* event) {
  clearHover();
  QWidget::leaveEvent(event);
}

void MainNavigationBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  const int h = height();
  painter.fillRect(rect(), colours.color(QPalette::Base));
  painter.setPen(colours.color(QPalette::Mid));
  painter.drawLine(width() - 1, 0, width() - 1, h);

  const int slot = slotHeight();
  const int side = iconSide();
  for (int i = 0; i < items.size(); ++i) {
    const QRect r = itemRect(i);
    const bool selected = items[i].index == current;
    const bool hovered = i == hover;
    // Selection takes precedence over hover for the background, but a hovered selected item still
    // gets the active icon.
    if (selected) {
      painter.setPen(Qt::NoPen);
      painter.fillRect(r, colours.color(QPalette::Window));
      painter.setBrush(colours.color(QPalette::Highlight));
      painter.drawRoundedRect(QRect(0, r.y() + 4, 3, slot - 8), 3, 3);
    } else if (hovered) {
      painter.setPen(Qt::NoPen);
      QColor tint = colours.color(QPalette::Highlight);
      tint.setAlpha(24);
      painter.setBrush(tint);
      // 4 pixels on either side of the 56 pixel bar leave 48; the focus frame below uses 5 and 46
      // in the same way.
      painter.drawRoundedRect(QRect(4, r.y() + 4, 48, slot - 8), 5, 5);
    }
    QRect iconRect(0, 0, side, side);
    iconRect.moveCenter(r.center());
    items[i].icon.paint(&painter, iconRect, Qt::AlignCenter, hovered ? QIcon::Active : QIcon::Normal,
                        selected ? QIcon::On : QIcon::Off);
    if (hasFocus() && i == focus) {
      QPen pen(colours.color(QPalette::Highlight));
      pen.setStyle(Qt::DotLine);
      painter.setPen(pen);
      // Resets the brush left by a selected or hovered item, which would otherwise fill the frame
      // and cover the icon.
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRect(5, r.y() + 5, 46, slot - 10), 5, 5);
    }
  }
}

}  // namespace velto::app
