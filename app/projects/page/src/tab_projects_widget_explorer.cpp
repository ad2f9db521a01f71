// The sidebar's explorer tree (databases, projects, branches) and the editable HEADs list of
// verified personal databases, both rebuilt from the page's data with their signals blocked.

#include "velto/app/projects/tab_projects_widget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace velto::app {

namespace {

// Top-level rows are made detached and added in one call: adding them one by one to a
// thousand-row tree costs a model insertion each.
QTreeWidgetItem* newTreeItem(const QString& text, const QString& key) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, text);
  // The key, not the text, identifies a row. Its prefix tells the kind: "s:" database, "p:"
  // project, "b:" branch, "h:" HEAD.
  item->setData(0, Qt::UserRole, key);
  item->setToolTip(0, text);
  return item;
}

// The parent given to the constructor attaches the row at once. While that parent is still
// detached, this costs the tree nothing.
QTreeWidgetItem* newTreeChild(QTreeWidgetItem* parent, const QString& text, const QString& key) {
  auto* item = new QTreeWidgetItem(parent);
  item->setText(0, text);
  item->setData(0, Qt::UserRole, key);
  item->setToolTip(0, text);
  return item;
}

// Visits rows in display order, parents before children, until visit() returns true. An explicit
// stack replaces recursion; pushing in reverse makes the first row come off first, so A with
// children a1 and a2, followed by B, is visited as A, a1, a2, B.
template <typename Visit>
void forEachRow(QTreeWidget* tree, Visit&& visit) {
  QList<QTreeWidgetItem*> stack;
  for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
    stack.append(tree->topLevelItem(i));
  while (!stack.isEmpty()) {
    QTreeWidgetItem* item = stack.takeLast();
    if (visit(item))
      return;
    // The children are read after visit() has returned, so a visitor must not delete the row it is
    // given.
    for (int i = item->childCount() - 1; i >= 0; --i)
      stack.append(item->child(i));
  }
}

// Gives the first row in display order with this key, or null if there is none.
QTreeWidgetItem* rowWithKey(QTreeWidget* tree, const QString& key) {
  QTreeWidgetItem* found = nullptr;
  forEachRow(tree, [&](QTreeWidgetItem* item) {
    if (item->data(0, Qt::UserRole).toString() != key)
      return false;
    found = item;
    return true;
  });
  return found;
}

void markHeadRowCurrent(QTreeWidget* heads, const QString& openedHeadKey, const QString& wasCurrentKey) {
  // A list without a current row makes its first row current when the keyboard comes to it (a
  // closing form hands it on along the focus chain), and that row would select its HEAD and
  // scroll the list to its top. The open HEAD's row, or the one current before, is made current
  // beforehand, selecting nothing and leaving the list where it is.
  QTreeWidgetItem* target =
      openedHeadKey.isEmpty() ? nullptr : rowWithKey(heads, QStringLiteral("h:") + openedHeadKey);
  if (!target && !wasCurrentKey.isEmpty())
    target = rowWithKey(heads, wasCurrentKey);
  // As a last resort the row at the top of the visible part is taken, since it is already in view.
  // An empty list has none.
  if (!target)
    target = heads->itemAt(heads->viewport()->rect().topLeft());
  if (!target)
    return;
  const bool autoScroll = heads->hasAutoScroll();
  // With auto-scroll on, the view would move to its new current row, so it is off for this one
  // call and then gets its former setting back.
  heads->setAutoScroll(false);
  heads->setCurrentItem(target, 0, QItemSelectionModel::NoUpdate);
  heads->setAutoScroll(autoScroll);
}

// The style's own icon stands in where the icon theme lacks the name or the platform has no theme.
QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

}  // namespace

void ProjectsWidget::populateProjectTree() {
  // Clearing, expanding and reselecting rows would otherwise emit the same signals as the user's
  // own actions.
  const QSignalBlocker blocker(projectsTree);
  forEachRow(projectsTree, [this](QTreeWidgetItem* item) {
    const QString key = item->data(0, Qt::UserRole).toString();
    // Must be read before the tree is cleared. Rows without children are skipped, so a database
    // whose projects are hidden keeps the state remembered from when they were shown.
    if (item->childCount() > 0 && !key.isEmpty())
      treeExpansion.insert(key, item->isExpanded());
    return false;
  });
  projectsTree->clear();
  QList<QTreeWidgetItem*> databases;
  QList<QPair<QTreeWidgetItem*, bool>> expansions;  // applied once the rows are in the tree
  for (const ProjectServerProfile& profile : profiles) {
    QString text = profile.name;
    if (profile.personal)
      text = QCoreApplication::translate("ProjectsWidget", "♛ %1").arg(profile.name);
    else if (profile.pending)
      text = QCoreApplication::translate("ProjectsWidget", "◷ %1").arg(profile.name);
    const QString databaseKey = QStringLiteral("s:") + profile.repositoryId;
    QTreeWidgetItem* item = newTreeItem(text, databaseKey);
    databases.append(item);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, profile.visible ? Qt::Checked : Qt::Unchecked);
    item->setIcon(0, profile.connectionType == QLatin1String("local")
                         ? themeIcon("drive-harddisk", QStyle::SP_DriveHDIcon)
                         : themeIcon("network-server", QStyle::SP_DriveNetIcon));
    const ProjectServerAvailability current = availability.value(profile.repositoryId);
    item->setIcon(1, QIcon(serverAvailabilityPixmap(current.color)));
    const QString tip = serverToolTip(profile, current.label, current.detail);
    item->setToolTip(0, tip);
    item->setToolTip(1, tip);
    const SourceSession* session = sourceSession(profile.repositoryId);
    if (session && session->state == 3)
      item->setForeground(0, QBrush(palette().color(QPalette::Disabled, QPalette::Text)));
    // A hidden database keeps its row, so its box can be checked again, but gets no project rows.
    if (profile.visible) {
      for (const ProjectPreviewData& project : previews) {
        if (project.sourceKey != profile.repositoryId)
          continue;
        const QString projectKey = QStringLiteral("p:") + project.key;
        QTreeWidgetItem* projectItem = newTreeChild(item, QStringLiteral("▣  ") + project.name, projectKey);
        for (const ProjectPreviewBranch& branch : project.branches)
          newTreeChild(projectItem, QStringLiteral("⑂  ") + branch.name, QStringLiteral("b:") + branch.key);
        // A remembered state wins over the default. Without one, only the current project opens; a
        // current project that was collapsed earlier stays collapsed.
        if (treeExpansion.value(projectKey, project.key == currentProjectKey))
          expansions.append({projectItem, true});  // new rows start collapsed
      }
    }
    expansions.append({item, treeExpansion.value(databaseKey, true)});
  }
  projectsTree->addTopLevelItems(databases);
  // A second pass is needed because setExpanded() works only on rows that already belong to a
  // tree.
  for (const auto& [row, expanded] : expansions)
    row->setExpanded(expanded);
  // A selected HEAD carries the key of its branch, so this tree marks the "b:" row while the other
  // list marks the "h:" row.
  QString selected;
  if (selectionKind == Database)
    selected = QStringLiteral("s:") + selectionId;
  else if (selectionKind == Project)
    selected = QStringLiteral("p:") + selectionId;
  else if (selectionKind == Branch || selectionKind == Head)
    selected = QStringLiteral("b:") + selectionId;
  selectTreeItem(projectsTree, selected, false);
}

void ProjectsWidget::populateEditableHeads() {
  if (!editableHeadsTree)
    return;
  const QSignalBlocker blocker(editableHeadsTree);
  // The list is built anew after every change the page reads back, through an empty list while
  // the databases are read again: it keeps the place the user last scrolled it to among rows,
  // instead of going back to its top.
  static const char* const scrolledTo = "veltoHeadsScrolledTo";
  // An empty list would report 0 and overwrite the remembered place.
  if (editableHeadsTree->topLevelItemCount() > 0)
    editableHeadsTree->setProperty(scrolledTo, editableHeadsTree->verticalScrollBar()->value());
  const QTreeWidgetItem* wasCurrent = editableHeadsTree->currentItem();
  // The key is copied now because clear() deletes the row behind the pointer.
  const QString wasCurrentKey = wasCurrent ? wasCurrent->data(0, Qt::UserRole).toString() : QString();
  editableHeadsTree->clear();
  // Points into the profiles and previews, so neither list may change until the rows have been
  // built.
  struct Shortcut {
    const ProjectServerProfile* profile;
    const ProjectPreviewData* project;
    const ProjectPreviewBranch* branch;
    QString order;  // "<project>/<branch>" case-folded, made once rather than in every comparison
  };
  QList<Shortcut> rows;
  for (const ProjectServerProfile& profile : profiles) {
    if (!profile.personal || profile.pending)
      continue;
    for (const ProjectPreviewData& project : previews) {
      if (!project.fromDatabase || project.sourceKey != profile.repositoryId)
        continue;
      for (const ProjectPreviewBranch& branch : project.branches)
        rows.append(
            {&profile, &project, &branch, (project.name + QLatin1Char('/') + branch.name).toCaseFolded()});
    }
  }
  // The key decides between equal names: "Grid/main" and "grid/MAIN" both fold to "grid/main".
  // std::sort does not keep the order of equals, so without the key such rows could swap places
  // between rebuilds.
  std::sort(rows.begin(), rows.end(), [](const Shortcut& a, const Shortcut& b) {
    const int names = QString::compare(a.order, b.order, Qt::CaseSensitive);
    return names != 0 ? names < 0 : a.branch->key < b.branch->key;
  });
  const QIcon icon = themeIcon("document-edit", QStyle::SP_FileIcon);
  // Translated once for all rows.
  const QString unborn = QCoreApplication::translate("ProjectsWidget", "No commits yet");
  const QString editable = QCoreApplication::translate("ProjectsWidget", "Editable working HEAD");
  const QString textFormat = QCoreApplication::translate("ProjectsWidget", "%1 / %2\n%3 · %4");
  const QString tipFormat = QCoreApplication::translate(
      "ProjectsWidget",
      "%1 / %2\nPersonal database: %3\n%4\nClick to inspect HEAD; double-click to open network");
  QList<QTreeWidgetItem*> items;
  items.reserve(rows.size());
  for (const Shortcut& row : rows) {
    QTreeWidgetItem* item = newTreeItem(QString(), QStringLiteral("h:") + row.branch->key);
    items.append(item);
    const QString& state = row.branch->headRevisionId.isEmpty() ? unborn : editable;
    // All four values go into one arg() call, which replaces them in a single pass; a project
    // named "%2" is therefore shown as it is and not filled in again.
    item->setText(0, textFormat.arg(row.project->name, row.branch->name, row.profile->name, state));
    item->setSizeHint(0, QSize(0, 44));
    item->setIcon(0, icon);
    item->setToolTip(0, tipFormat.arg(row.project->name, row.branch->name, row.profile->name, state));
    if (!openedHeadKey.isEmpty() && row.branch->key == openedHeadKey) {
      QFont font = item->font(0);
      font.setBold(true);
      item->setFont(0, font);
    }
  }
  editableHeadsTree->addTopLevelItems(items);
  noEditableHeadsLabel->setVisible(rows.isEmpty());
  editableHeadsTree->setVisible(!rows.isEmpty());
  // Optional callback, run after the list and its label have switched visibility so that it sees
  // the new state.
  if (sidebarLayoutUpdate)
    sidebarLayoutUpdate();
  if (!rows.isEmpty()) {
    // The scroll bar's range comes from the laid-out rows. Setting 300 while the range still ends
    // at 0 would be cut to 0, so the layout is forced first. If no place was ever stored, the
    // property reads as 0, the top.
    editableHeadsTree->doItemsLayout();
    editableHeadsTree->verticalScrollBar()->setValue(editableHeadsTree->property(scrolledTo).toInt());
  }
  if (selectionKind == Head)
    selectTreeItem(editableHeadsTree, QStringLiteral("h:") + selectionId, false);
  // Also reached when a HEAD is selected but its row is no longer in the list.
  if (!editableHeadsTree->currentItem())
    markHeadRowCurrent(editableHeadsTree, openedHeadKey, wasCurrentKey);
}

void ProjectsWidget::setOpenedHead(const QString& branchKey) {
  if (branchKey == openedHeadKey)
    return;
  openedHeadKey = branchKey;
  // The bold font is given only while rows are made, so moving it takes a rebuild.
  populateEditableHeads();
}

// An empty or unknown key leaves nothing selected, but the current row stays, since
// clearSelection() does not touch it.
void ProjectsWidget::selectTreeItem(QTreeWidget* tree, const QString& key, bool reveal) {
  if (!tree)
    return;
  // Callers may already block this tree. The blocker restores the state it found, so leaving here
  // does not unblock it too early.
  const QSignalBlocker blocker(tree);
  tree->clearSelection();
  if (key.isEmpty())
    return;
  QTreeWidgetItem* target = rowWithKey(tree, key);
  if (!target)
    return;
  // The parents are opened before scrolling, because a row inside a collapsed parent has no place
  // on screen.
  if (reveal) {
    for (QTreeWidgetItem* parent = target->parent(); parent; parent = parent->parent())
      parent->setExpanded(true);
  }
  tree->setCurrentItem(target);
  if (reveal)
    tree->scrollToItem(target, QAbstractItemView::EnsureVisible);
}

}  // namespace velto::app
