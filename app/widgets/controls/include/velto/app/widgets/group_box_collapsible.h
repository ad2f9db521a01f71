#pragma once

// The titled frame of a group of rows whose title check box expands (checked) or collapses
// it. Collapsing hides the direct child widgets; listeners hear each change with the box
// itself as argument, after the children's visibility is applied.

#include <QGroupBox>
#include <QPointer>

class QAbstractButton;

namespace velto::app {

class GroupBoxCollapsible : public QGroupBox {
  Q_OBJECT

public:
  explicit GroupBoxCollapsible(QWidget* parent = nullptr);
  GroupBoxCollapsible(const QString& title, QWidget* parent);
  ~GroupBoxCollapsible() override;

  bool isCollapsed() const { return !isChecked(); }
  // Brings children and listeners in line even when the state was already right.
  void setCollapsed(bool collapsed);
  // A small button at the right end of the title line; never hidden by collapsing.
  void setHeaderAction(QAbstractButton* button);

public slots:
  void applyExpandedState(bool expanded);

signals:
  void signalCollapsed(velto::app::GroupBoxCollapsible* box);
  void signalExpanded(velto::app::GroupBoxCollapsible* box);

protected:
  void childEvent(QChildEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void placeHeaderAction();

  QAbstractButton* headerAction_ = nullptr;
};

}  // namespace velto::app
