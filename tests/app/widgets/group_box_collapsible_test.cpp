#include <velto/app/widgets/group_box_collapsible.h>

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using velto::app::GroupBoxCollapsible;

TEST(GroupBoxCollapsibleTest, CollapsingHidesDirectChildrenButTheHeaderAction) {
  GroupBoxCollapsible box("Group", nullptr);
  QSignalSpy collapsed(&box, &GroupBoxCollapsible::signalCollapsed);
  QSignalSpy expanded(&box, &GroupBoxCollapsible::signalExpanded);
  auto* layout = new QVBoxLayout(&box);
  auto* row = new QLabel("row", &box);
  auto* container = new QWidget(&box);
  auto* inner = new QLabel("inner", container);
  layout->addWidget(row);
  layout->addWidget(container);
  auto* header = new QToolButton;
  box.setHeaderAction(header);
  box.resize(300, 120);
  box.show();
  EXPECT_FALSE(box.isCollapsed());
  EXPECT_EQ(0, collapsed.count() + expanded.count());
  EXPECT_EQ(QRect(300 - 22 - 8, 1, 22, 22), header->geometry());

  box.setCollapsed(true);
  EXPECT_TRUE(box.isCollapsed());
  EXPECT_FALSE(row->isVisible());
  EXPECT_FALSE(container->isVisible());
  EXPECT_FALSE(inner->isHidden());  // grandchildren are not touched
  EXPECT_TRUE(header->isVisible());
  EXPECT_EQ(2, collapsed.count());  // from the toggle and from the direct call
  box.setCollapsed(true);
  EXPECT_EQ(3, collapsed.count());

  auto* late = new QLabel("late");
  late->setParent(&box);
  EXPECT_TRUE(late->isHidden());
  box.resize(400, 120);
  EXPECT_EQ(QRect(400 - 22 - 8, 1, 22, 22), header->geometry());

  row->hide();
  box.setChecked(true);  // a click on the title check box
  EXPECT_EQ(1, expanded.count());
  EXPECT_TRUE(row->isVisible());
  EXPECT_TRUE(late->isVisible());
  EXPECT_EQ(collapsed.at(0).at(0).value<GroupBoxCollapsible*>(), &box);
}

TEST(GroupBoxCollapsibleTest, LayoutsInstalledLaterGetTheGroupMargins) {
  GroupBoxCollapsible box;
  auto* layout = new QVBoxLayout;
  box.setLayout(layout);
  EXPECT_EQ(QMargins(6, 4, 6, 6), layout->contentsMargins());
  EXPECT_EQ(4, layout->spacing());
  GroupBoxCollapsible other;
  auto* own = new QVBoxLayout(&other);
  EXPECT_NE(QMargins(6, 4, 6, 6), own->contentsMargins());
}

}  // namespace
