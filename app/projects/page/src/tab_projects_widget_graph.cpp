// The revision graph's cards built from the page's profiles, view model and availability: per
// visible database its projects (project card, revisions, HEADs) and then its own card.

#include "velto/app/projects/project_revision_graph.h"
#include "velto/app/projects/tab_projects_widget.h"
#include "velto/app/projects_client/project_graph_node.h"
#include "velto/app/projects_client/project_graph_placement.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace velto::app {

namespace {

// Turns the page's profiles and loaded projects into one flat list of graph cards, and ties the
// graph and its toolbar to the page's selection. rebuildGraph walks the visible profiles, lets
// appendProjectNodes add the cards of their projects, places the finished list, hands it to the
// graph and then restores the selection. Cards refer to one another by id, so the id forms must
// agree wherever they are made: in the cards, the selection and the title refresh.
// graphRevisionNodes is refilled with each rebuild, and a click on a revision card is resolved
// through it. A change of language is handled without a rebuild.
QString revisionTitle(const ProjectPreviewRevision& revision) {
  const QString message = revision.message.trimmed();
  if (message.isEmpty())
    return revision.summary;
  // A message of several lines becomes a title of one line: "Add pump\n\n  curve" gives "Add pump
  // curve". The pattern is static, so it is built once and not per card.
  static const QRegularExpression whitespace(QStringLiteral("\\s+"));
  return QString(message).replace(whitespace, QStringLiteral(" "));
}

// Branch names per revision: every revision a branch's history reaches from its HEAD, walking
// only loaded revisions.
QHash<QString, QStringList> branchesByRevision(const ProjectPreviewData& project,
                                               const QHash<QString, QStringList>& parents) {
  QHash<QString, QStringList> names;
  for (const ProjectPreviewBranch& branch : project.branches) {
    QStringList stack{branch.headRevisionId};
    // Kept per branch, so a revision shared by two branches gets both names, while one reached
    // twice within a branch, through both sides of a merge, gets that name once.
    QSet<QString> visited;
    while (!stack.isEmpty()) {
      const QString id = stack.takeLast();
      // An empty id comes from a branch without a HEAD, a visited one from a merge or a cycle, and
      // an id missing from the parents belongs to a revision that is not loaded. Each ends this
      // path of the walk; without the visited test a cycle would never end.
      if (id.isEmpty() || visited.contains(id) || !parents.contains(id))
        continue;
      visited.insert(id);
      names[id].append(branch.name);
      // All parents are followed, not just the first, so commits that came in through a merge
      // count as part of the branch too.
      stack.append(parents.value(id));
    }
  }
  return names;
}

}  // namespace

// Appends the project card, then a card per loaded revision, then a HEAD card per branch. It only
// adds to graphRevisionNodes, so the caller has to clear that map before the first project of a
// rebuild.
void ProjectsWidget::appendProjectNodes(QList<ProjectGraphNode>& nodes, const ProjectPreviewData& project,
                                        const QString& serverId, bool demonstration) {
  const QString projectId = QString::fromLatin1(kProjectGraphProjectPrefix) + project.key;
  // Both are filled before a card is made, because the count of HEADs not loaded, the branch walk
  // and the HEAD targets need to know the whole set of loaded revisions.
  QSet<QString> loaded;
  QHash<QString, QStringList> parents;
  for (const ProjectPreviewRevision& revision : project.revisions) {
    loaded.insert(revision.id);
    parents.insert(revision.id, revision.parents);
  }
  // Outside the demonstration several projects can share the canvas, so the project key keeps
  // equal revision ids apart: revision "r7" of project "p1" becomes "p1|r7". Demonstration cards
  // use the bare revision id, and refreshGraphTexts and the selection in rebuildGraph rely on the
  // same rule.
  const auto nodeIdOf = [&](const QString& revisionId) {
    return demonstration ? revisionId : project.key + QLatin1Char('|') + revisionId;
  };
  ProjectGraphNode projectNode;
  projectNode.kind = qint32(ProjectGraphNodeKind::Project);
  projectNode.id = projectId;
  projectNode.title = project.name;
  projectNode.captionKind = qint32(ProjectGraphCaptionKind::ProjectSummary);
  projectNode.branchCount = static_cast<qint32>(project.branches.size());
  projectNode.caption = QCoreApplication::translate("ProjectsWidget", "PROJECT · %n branch(es)", nullptr,
                                                    projectNode.branchCount);
  projectNode.treeParentId = serverId;
  // A branch with an empty HEAD is not counted, as it has nothing to load. With HEADs "r9", "" and
  // "r2" and only "r2" loaded, the count is 1.
  for (const ProjectPreviewBranch& branch : project.branches) {
    if (!branch.headRevisionId.isEmpty() && !loaded.contains(branch.headRevisionId))
      ++projectNode.unloadedHeadCount;
  }
  if (projectNode.unloadedHeadCount > 0)
    projectNode.caption += QCoreApplication::translate("ProjectsWidget", " · %n HEAD(s) not loaded", nullptr,
                                                       projectNode.unloadedHeadCount);
  nodes.append(projectNode);

  // Walked once per project and looked up per revision below; walking inside the loop would repeat
  // the whole history for each card.
  const QHash<QString, QStringList> reached = branchesByRevision(project, parents);
  for (const ProjectPreviewRevision& revision : project.revisions) {
    ProjectGraphNode node;
    node.id = nodeIdOf(revision.id);
    node.revisionId = revision.id;
    node.title = revisionTitle(revision);
    node.captionKind = qint32(ProjectGraphCaptionKind::RevisionBranches);
    // A branch name recorded with the revision wins over the computed ones, so such a card shows
    // one name even if several branches reach it.
    if (!revision.branchName.isEmpty()) {
      node.branchNames = {revision.branchName};
    } else {
      // The list is a copy, so sorting it leaves the walk's result as it was. It is empty when no
      // branch reaches the revision, which leads to the last of the "no branch" captions below.
      node.branchNames = reached.value(revision.id);
      std::sort(node.branchNames.begin(), node.branchNames.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
      });
    }
    if (node.branchNames.size() == 1)
      node.caption =
          QCoreApplication::translate("ProjectsWidget", "Branch: %1").arg(node.branchNames.first());
    else if (node.branchNames.isEmpty())
      node.caption =
          QCoreApplication::translate("ProjectsWidget", "No branch currently references this revision");
    else
      node.caption = QCoreApplication::translate("ProjectsWidget", "Branches: %1")
                         .arg(node.branchNames.join(QStringLiteral(", ")));
    // Parents are not checked against the loaded set, so an id here may name a revision that has
    // no card in the list.
    for (const QString& parent : revision.parents)
      node.parentIds.append(nodeIdOf(parent));
    node.tags = revision.tags;
    node.projectNodeId = projectId;
    for (const ProjectPreviewBranch& branch : project.branches) {
      // The test for an empty HEAD keeps a branch without commits from matching a revision whose
      // id is empty.
      if (!branch.headRevisionId.isEmpty() && branch.headRevisionId == revision.id)
        node.heads.append({branch.key, branch.name});
    }
    // Sorted by branch id, so the order on the card does not depend on the order of branches in
    // the catalogue.
    std::sort(node.heads.begin(), node.heads.end(),
              [](const ProjectGraphBranchHead& a, const ProjectGraphBranchHead& b) {
                return a.branchId < b.branchId;
              });
    // Lets connectGraph get from a card's id back to the project key and revision id without
    // taking the id apart.
    graphRevisionNodes.insert(node.id, {project.key, revision.id});
    nodes.append(node);
  }
  // Branches without a loaded HEAD get a card too, so they can still be selected in the graph.
  for (const ProjectPreviewBranch& branch : project.branches) {
    ProjectGraphNode head;
    head.kind = qint32(ProjectGraphNodeKind::Head);
    head.id = QString::fromLatin1(kProjectGraphBranchPrefix) + branch.key;
    head.title = QCoreApplication::translate("ProjectsWidget", "HEAD");
    head.captionKind = qint32(ProjectGraphCaptionKind::HeadBranch);
    head.branchNames = {branch.name};
    head.caption = QCoreApplication::translate("ProjectsWidget", "Branch: %1").arg(branch.name);
    head.projectNodeId = projectId;
    // The target is the HEAD revision if loaded, otherwise the revision the branch was forked from
    // if that is loaded. An unborn branch forked from a loaded "r3" thus points at "r3"; with
    // neither loaded the target stays unset.
    if (!branch.headRevisionId.isEmpty() && loaded.contains(branch.headRevisionId))
      head.headTargetId = nodeIdOf(branch.headRevisionId);
    else if (!branch.forkRevisionId.isEmpty() && loaded.contains(branch.forkRevisionId))
      head.headTargetId = nodeIdOf(branch.forkRevisionId);
    nodes.append(head);
  }
}

// The parent owns the button, so callers may keep the bare pointer for as long as that parent
// lives.
QPushButton* compactButton(const QString& text, const QString& toolTip, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setToolTip(toolTip);
  button->setMinimumHeight(28);
  return button;
}

// Needs graphToolbar and graph to exist already: one takes the layout, the other is named in the
// connections at the end.
void ProjectsWidget::buildGraphToolbar() {
  auto* layout = new QHBoxLayout(graphToolbar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch();
  auto* segments = new QFrame(graphToolbar);
  segments->setObjectName(QStringLiteral("projectsGraphViewSegmentedControl"));
  // The rules are bound to the object name, so other buttons of the page are untouched. The
  // horizontal padding of 9px is counted again in retranslateGraphToolbar, and the two must change
  // together.
  segments->setStyleSheet(QStringLiteral(
      "#projectsGraphViewSegmentedControl { border: 1px solid palette(mid); border-radius: 5px; "
      "background: palette(button); }"
      "#projectsGraphViewSegmentedControl QPushButton { border: none; border-radius: 0px; padding: 3px 9px; "
      "background: transparent; }"
      "#projectsGraphViewSegmentedControl QPushButton:checked { background: palette(highlight); "
      "color: palette(highlighted-text); font-weight: bold; }"
      "#projectsGraphViewSegmentedControl QPushButton:hover:!checked { background: palette(midlight); }"));
  auto* segmentsLayout = new QHBoxLayout(segments);
  segmentsLayout->setContentsMargins(2, 2, 2, 2);
  segmentsLayout->setSpacing(0);
  const auto translated = [](const char* text) {
    return QCoreApplication::translate("ProjectsWidget", text);
  };
  headsOnlyButton = compactButton(
      translated("Editable heads"),
      translated("Show branch heads, shared ancestors, and expandable hidden history"), segments);
  headsOnlyButton->setObjectName(QStringLiteral("projectsGraphHeadsOnlyButton"));
  fullTreeButton =
      compactButton(translated("Full tree"), translated("Show every revision in the graph"), segments);
  fullTreeButton->setObjectName(QStringLiteral("projectsGraphFullTreeButton"));
  auto* modes = new QButtonGroup(segments);
  modes->setExclusive(true);
  for (QPushButton* button : {headsOnlyButton, fullTreeButton}) {
    button->setCheckable(true);
    modes->addButton(button);
    segmentsLayout->addWidget(button);
  }
  // setChecked does not emit clicked, so this marks the button only and does not call the graph.
  fullTreeButton->setChecked(true);
  layout->addWidget(segments);
  orientationToggle =
      compactButton(translated("Top down ↓"),
                    translated("Switch the order of revisions between top-down and bottom-up"), graphToolbar);
  orientationToggle->setObjectName(QStringLiteral("projectsGraphOrientationToggle"));
  orientationToggle->setCheckable(true);
  layout->addWidget(orientationToggle);
  fitButton =
      compactButton(translated("Fit graph"), translated("Fit all revisions to the canvas"), graphToolbar);
  fitButton->setObjectName(QStringLiteral("projectsGraphFitButton"));
  layout->addWidget(fitButton);

  connect(headsOnlyButton, &QPushButton::clicked, this, &ProjectsWidget::showHeadsOnly);
  connect(fullTreeButton, &QPushButton::clicked, graph, [this] { graph->setShowFullTree(true); });
  connect(fitButton, &QPushButton::clicked, graph, [this] { graph->fitGraph(); });
  // Uses toggled and not clicked, so a change of the state from code also reaches the text and the
  // graph.
  connect(orientationToggle, &QPushButton::toggled, this, [this](bool checked) {
    retranslateGraphToolbar();
    graph->setTopDown(!checked);  // unchecked means top down
  });
}

// Runs on a change of orientation as well, since the toggle's text names the order now in force.
void ProjectsWidget::retranslateGraphToolbar() {
  // The tool tips keep the language they were made in.
  headsOnlyButton->setText(QCoreApplication::translate("ProjectsWidget", "Editable heads"));
  fullTreeButton->setText(QCoreApplication::translate("ProjectsWidget", "Full tree"));
  // The checked segment is drawn bold: each is as wide as its bold text with the style's padding,
  // or the bold text is cut at both ends.
  for (QPushButton* segment : {headsOnlyButton, fullTreeButton}) {
    QFont bold = segment->font();
    bold.setBold(true);
    // The padding counts once for each side, and a further 8 is added: a bold text 90 pixels wide
    // gives 90 + 18 + 8 = 116. Measured after setText, because the width follows the new text.
    segment->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(segment->text()) + 2 * 9 + 8);
  }
  orientationToggle->setText(orientationToggle->isChecked()
                                 ? QCoreApplication::translate("ProjectsWidget", "Bottom up ↑")
                                 : QCoreApplication::translate("ProjectsWidget", "Top down ↓"));
  fitButton->setText(QCoreApplication::translate("ProjectsWidget", "Fit graph"));
  if (browseExamplesButton)
    browseExamplesButton->setText(QCoreApplication::translate("ProjectsWidget", "Browse examples…"));
}

void ProjectsWidget::showHeadsOnly() {
  // A revision that the heads-only view would hide gives way to its branch's HEAD revision.
  if (selectionKind == Revision && !isBranchHead(selectionId)) {
    const ProjectPreviewBranch* branch = currentBranch();
    // The replacement has to pass the same test, otherwise the selection stays where it is. This
    // happens before the view is switched below, so the new selection is in place when the other
    // cards are hidden.
    if (branch && isBranchHead(branch->headRevisionId))
      select(Revision, branch->headRevisionId);
  }
  graph->setShowFullTree(false);
}

// The database, project and HEAD signals carry keys that select takes as they are; a revision card
// reports its node id, which has to be looked up first.
void ProjectsWidget::connectGraph() {
  connect(graph, &ProjectRevisionGraph::serverActivated, this,
          [this](const QString& id) { select(Database, id); });
  connect(graph, &ProjectRevisionGraph::projectActivated, this,
          [this](const QString& key) { select(Project, key); });
  // A HEAD card selects the HEAD (its Open, Import and Export), not the branch.
  connect(graph, &ProjectRevisionGraph::headActivated, this,
          [this](const QString& key) { select(Head, key); });
  connect(graph, &ProjectRevisionGraph::revisionActivated, this, [this](const QString& nodeId) {
    // Copied: selecting the project rebuilds the map the pair came from.
    const QPair<QString, QString> target = graphRevisionNodes.value(nodeId);
    // An unknown node id yields an empty pair, and the click is ignored.
    if (target.first.isEmpty())
      return;
    if (target.first != currentProjectKey)
      select(Project, target.first);
    // Tested again after the project was selected: if the page did not switch to that project, its
    // revision must not be selected within another one.
    if (target.first == currentProjectKey)
      select(Revision, target.second);
  });
}

void ProjectsWidget::refreshGraphTexts() {
  if (!graph)
    return;
  graph->retranslateCaptions();
  // Demonstration names and messages are retranslated in the page's records; only the titles of
  // the shown demonstration cards follow, the structure and camera stay.
  QHash<QString, QString> titles;
  for (const ProjectPreviewData& project : previews) {
    if (!isPreviewDatabaseKey(project.sourceKey) || project.sourceKey != currentDatabaseKey)
      continue;
    // These keys have to equal the node ids made in appendProjectNodes: the prefix with the
    // project key, and the bare revision id used for demonstration cards.
    titles.insert(QString::fromLatin1(kProjectGraphProjectPrefix) + project.key, project.name);
    for (const ProjectPreviewRevision& revision : project.revisions)
      titles.insert(revision.id, revisionTitle(revision));
  }
  graph->refreshNodeTitles(titles);
}

void ProjectsWidget::rebuildGraph() {
  // Cleared before appendProjectNodes refills it, or ids of cards that are gone would still
  // resolve.
  graphRevisionNodes.clear();
  QList<ProjectGraphNode> nodes;
  for (const ProjectServerProfile& profile : profiles) {
    if (!profile.visible)
      continue;
    // A demonstration database appears only while it is the current one, and then with its current
    // project alone. Other visible databases show all their projects together.
    const bool demonstration = isPreviewDatabaseKey(profile.repositoryId);
    if (demonstration && profile.repositoryId != currentDatabaseKey)
      continue;
    const QString serverId = QString::fromLatin1(kProjectGraphServerPrefix) + profile.repositoryId;
    for (const ProjectPreviewData& project : previews) {
      if (project.sourceKey == profile.repositoryId && (!demonstration || project.key == currentProjectKey))
        appendProjectNodes(nodes, project, serverId, demonstration);
    }
    ProjectGraphNode server;
    server.kind = qint32(ProjectGraphNodeKind::Server);
    server.id = serverId;
    server.title = profile.name;
    server.pending = profile.pending;
    server.personal = profile.personal;
    // A profile without a recorded state gets a default one, so its card is still made.
    const ProjectServerAvailability state = availability.value(profile.repositoryId);
    server.statusColor = state.color;
    server.statusText = state.label;
    server.statusDetail = state.detail;
    // Local is tested before pending, so a local database awaiting verification keeps the caption
    // LOCAL DATABASE; its pending flag is still set on the card.
    if (profile.connectionType == QLatin1String("local")) {
      server.captionKind = qint32(ProjectGraphCaptionKind::LocalDatabase);
      server.caption = QCoreApplication::translate("ProjectsWidget", "LOCAL DATABASE");
    } else if (profile.pending) {
      server.captionKind = qint32(ProjectGraphCaptionKind::PendingVerification);
      server.caption = QCoreApplication::translate("ProjectsWidget", "PENDING VERIFICATION");
    } else {
      server.captionKind = qint32(ProjectGraphCaptionKind::RestServer);
      server.caption = QCoreApplication::translate("ProjectsWidget", "REST SERVER");
    }
    nodes.append(server);
  }
  // Placement needs the complete list, and the graph takes the nodes after it, so this call stays
  // between the loop and setNodes.
  ProjectGraphPlacement::place(nodes);
  graph->setNodes(nodes);
  QString selection;
  // Rebuilds the card id from the page's selection with the prefixes used above. Branch and Head
  // share one card, and a revision "r7" of "p1" becomes "p1|r7" unless the source is a
  // demonstration. With no match the string stays empty and is still passed on.
  if (selectionKind == Database)
    selection = QString::fromLatin1(kProjectGraphServerPrefix) + selectionId;
  else if (selectionKind == Project)
    selection = QString::fromLatin1(kProjectGraphProjectPrefix) + selectionId;
  else if (selectionKind == Branch || selectionKind == Head)
    selection = QString::fromLatin1(kProjectGraphBranchPrefix) + selectionId;
  else if (selectionKind == Revision && currentProject())
    selection = isPreviewSource() ? selectionId : currentProjectKey + QLatin1Char('|') + selectionId;
  graph->setSelection(selection);
}

}  // namespace velto::app
