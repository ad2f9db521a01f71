/*
 * Turns a checkable group box into a collapsible one: the check mark is the expanded state, and
 * toggling it shows or hides the direct children and emits a matching signal. Children added later
 * are brought in line by childEvent. An optional header button is exempt from hiding and is kept
 * at the top right on each resize.
 */
#include <velto/app/widgets/group_box_collapsible.h>

#include <QAbstractButton>
#include <QChildEvent>
#include <QLayout>

namespace velto::app {

GroupBoxCollapsible::GroupBoxCollapsible(QWidget* parent) : GroupBoxCollapsible(QString(), parent) {}

GroupBoxCollapsible::GroupBoxCollapsible(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
  setCheckable(true);
  setChecked(true);
  connect(this, &QGroupBox::toggled, this, &GroupBoxCollapsible::applyExpandedState);
}

GroupBoxCollapsible::~GroupBoxCollapsible() = default;

// setChecked emits toggled only on a change, so the direct call also applies the state to children
// when the box was already in it. On a real change both paths run, and listeners must accept the
// signal twice.
void GroupBoxCollapsible::setCollapsed(bool collapsed) {
  setChecked(!collapsed);
  applyExpandedState(!collapsed);
}

void GroupBoxCollapsible::applyExpandedState(bool expanded) {
  // Deeper widgets follow their parents. Expanding shows every direct child, including one its
  // owner had hidden separately.
  const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    if (child != headerAction_) {
      child->setVisible(expanded);
    }
  }
  if (layout() != nullptr) {
    layout()->invalidate();
  }
  updateGeometry();
  if (expanded) {
    emit signalExpanded(this);
  } else {
    emit signalCollapsed(this);
  }
}

void GroupBoxCollapsible::setHeaderAction(QAbstractButton* button) {
  // Stored before setParent, because that call triggers childEvent, which must recognise the
  // button to leave it visible. Passing null only forgets the old button; it remains a child and
  // is then treated as content.
  headerAction_ = button;
  if (button == nullptr) {
    return;
  }
  button->setParent(this);
  button->setFixedSize(22, 22);
  placeHeaderAction();
  button->raise();
  // Changing the parent hides a widget in Qt, so it has to be shown again.
  button->show();
}

void GroupBoxCollapsible::placeHeaderAction() {
  if (headerAction_ != nullptr) {
    // Keeps 8 pixels free on the right: in a box 300 wide, a button of 22 goes to x = 270.
    headerAction_->move(width() - headerAction_->width() - 8, 1);
  }
}

void GroupBoxCollapsible::childEvent(QChildEvent* event) {
  QGroupBox::childEvent(event);
  if (event->type() != QEvent::ChildAdded) {
    return;
  }
  // A layout still under construction is not yet a QLayout here and keeps Qt's margins.
  if (auto* layout = qobject_cast<QLayout*>(event->child())) {
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    return;
  }
  auto* widget = qobject_cast<QWidget*>(event->child());
  // An explicit hide keeps a late child out of sight even when a layout or the parent is shown
  // afterwards.
  if (isCollapsed() && widget != nullptr && widget != headerAction_) {
    widget->hide();
  }
}

void GroupBoxCollapsible::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  placeHeaderAction();
}

}  // namespace velto::app
