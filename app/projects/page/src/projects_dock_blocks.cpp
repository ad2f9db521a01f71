/*
 * Supplies the building blocks of the inspector: a panel with a button row, an overview with name,
 * tags and description editors, relation lists, and a stack sized by its current page.
 * Constructors build the widgets, and populate() or present() later loads preview data into them.
 * Relation rows keep a prefixed key ("p:" project, "b:" branch, "r:" revision), and rows with
 * translated text keep its raw parts in item roles, so that text can be rewritten without
 * rebuilding the list. Subclasses extend the shared layouts, so the order in which widgets and
 * stretches are added matters.
 */
#include "velto/app/projects/projects_dock_blocks.h"

#include "velto/app/live_ui_text.h"
#include "velto/app/projects_client/project_preview_data.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velto::app {

namespace {

QListWidgetItem* relationRow(QListWidget* list, const QString& key) {
  // Passing the list to the constructor appends the row and hands it to the list, so no addItem()
  // follows and clear() later deletes it.
  auto* row = new QListWidgetItem(list);
  row->setData(kRelationKeyRole, key);
  return row;
}

}  // namespace

// In right-to-left text, wraps each UUID or 64-digit hex id in U+202A and U+202C so its groups
// keep left-to-right order. Other directions return the text unchanged.
QString identifiersInReadingOrder(const QString& text, Qt::LayoutDirection direction) {
  if (direction != Qt::RightToLeft)
    return text;
  // Compiled once. The word boundaries make a run of 65 hex digits no match at all instead of
  // matching its first 64.
  static const QRegularExpression identifier(
      QStringLiteral("\\b([0-9A-Fa-f]{8}(?:-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}|[0-9A-Fa-f]{64})\\b"));
  QString shown = text;
  shown.replace(identifier, QStringLiteral("\u202A\\1\u202C"));
  return shown;
}

ProjectsInspectorPanel::ProjectsInspectorPanel(QWidget* parent) : QWidget(parent) {
  setMinimumWidth(0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
  panelLayout = new QVBoxLayout(this);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(5);
  buttonRow = new QHBoxLayout;
  buttonRow->setSpacing(5);
  // The leading stretch is part of the index arithmetic in addButton(), so it must be in the row
  // before the first button.
  buttonRow->addStretch(1);
  panelLayout->addLayout(buttonRow);
  // Cancel has to be added first, because addButton() pins the first button to the right end.
  cancelButton = addButton(QCoreApplication::translate("ProjectsWidget", "Cancel"),
                           QStringLiteral("projectsCreationCancel"),
                           QCoreApplication::translate("ProjectsWidget", "Discard the creation form"));
  createButton = addButton(QCoreApplication::translate("ProjectsWidget", "Create"),
                           QStringLiteral("projectsCreationConfirm"),
                           QCoreApplication::translate("ProjectsWidget", "Create the selected object"));
  velto::app::LiveUiText::bind(this, [this] {
    cancelButton->setText(QCoreApplication::translate("ProjectsWidget", "Cancel"));
    cancelButton->setToolTip(QCoreApplication::translate("ProjectsWidget", "Discard the creation form"));
    createButton->setText(QCoreApplication::translate("ProjectsWidget", "Create"));
    createButton->setToolTip(QCoreApplication::translate("ProjectsWidget", "Create the selected object"));
  });
  // Hidden buttons still count as layout items, so later insert positions do not depend on their
  // visibility.
  cancelButton->hide();
  createButton->hide();
}

ProjectsInspectorPanel::~ProjectsInspectorPanel() = default;

// Starting from [stretch], the calls give [stretch, Cancel], then [Create, stretch, Cancel], then
// [Create, third, stretch, Cancel]. Removing either of the two right-hand items would shift later
// insertions.
QPushButton* ProjectsInspectorPanel::addButton(const QString& text, const QString& objectName,
                                               const QString& toolTip) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(objectName);
  button->setToolTip(toolTip);
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  button->setMinimumWidth(0);
  // count() - 2 keeps the stretch and the first button ever added at the right end; the first
  // call (index -1) appends.
  buttonRow->insertWidget(buttonRow->count() - 2, button);
  return button;
}

// The kind goes into the object name, so "Project" gives "projectsProjectOverviewForm", and it
// also picks the caption of the name field.
ProjectsInspectorOverview::ProjectsInspectorOverview(const QString& kind, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("projects") + kind + QStringLiteral("OverviewForm"));
  setMinimumWidth(0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The editors get their own host widget so present() can hide the whole form while the metadata
  // and the note stay visible.
  formHost = new QWidget(this);
  auto* formLayout = new QFormLayout(formHost);
  formLayout->setRowWrapPolicy(QFormLayout::WrapAllRows);
  formLayout->setLabelAlignment(Qt::AlignLeft);
  formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  nameEdit = new QLineEdit(formHost);
  nameEdit->setObjectName(QStringLiteral("projectInspectorName"));
  tagsEdit = new QLineEdit(formHost);
  tagsEdit->setObjectName(QStringLiteral("projectInspectorTags"));
  tagsEdit->setPlaceholderText(
      QCoreApplication::translate("ProjectsWidget", "hydraulics, approved, scenario"));
  descriptionEdit = new QTextEdit(formHost);
  descriptionEdit->setObjectName(QStringLiteral("projectInspectorDescription"));
  descriptionEdit->setMinimumHeight(90);
  descriptionEdit->setMaximumHeight(170);
  QString nameLabel;
  if (kind == QLatin1String("Project"))
    nameLabel = QCoreApplication::translate("ProjectsWidget", "Name");
  else if (kind == QLatin1String("Revision"))
    nameLabel = QCoreApplication::translate("ProjectsWidget", "Branch name");
  else
    nameLabel = QCoreApplication::translate("ProjectsWidget", "Name / title");
  formLayout->addRow(nameLabel, nameEdit);
  formLayout->addRow(QCoreApplication::translate("ProjectsWidget", "Tags"), tagsEdit);
  formLayout->addRow(QCoreApplication::translate("ProjectsWidget", "Description"), descriptionEdit);
  outer->addWidget(formHost);
  // The replacement policy must carry the height-for-width flag itself, so wrapped labels get the
  // height their text needs at the current width.
  QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
  wrapping.setHeightForWidth(true);
  metadataLabel = new QLabel(this);
  metadataLabel->setObjectName(QStringLiteral("projectInspectorMetadata"));
  metadataLabel->setWordWrap(true);
  metadataLabel->setMinimumWidth(0);
  metadataLabel->setSizePolicy(wrapping);
  metadataLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  outer->addWidget(metadataLabel);
  previewNote = new QLabel(this);
  previewNote->setObjectName(QStringLiteral("inspectorPreviewNote"));
  previewNote->setWordWrap(true);
  previewNote->setMinimumWidth(0);
  previewNote->setSizePolicy(wrapping);
  outer->addWidget(previewNote);
  outer->addStretch(1);
}

ProjectsInspectorOverview::~ProjectsInspectorOverview() = default;

// The cast holds because the constructor installs a QFormLayout on formHost; giving the host
// another layout type would break it.
QFormLayout* ProjectsInspectorOverview::form() const {
  return static_cast<QFormLayout*>(formHost->layout());
}

QVBoxLayout* ProjectsInspectorOverview::outerLayout() const {
  return static_cast<QVBoxLayout*>(layout());
}

void ProjectsInspectorOverview::setRowLabel(QWidget* field, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(form()->labelForField(field)))
    label->setText(text);
}

// takeAt() gives up ownership, so the item is deleted here. A last item that is not a spacer is
// left alone, and so is an empty layout, where last is -1.
void ProjectsInspectorOverview::removeTrailingStretch() {
  QVBoxLayout* outer = outerLayout();
  const int last = outer->count() - 1;
  if (last >= 0 && outer->itemAt(last)->spacerItem())
    delete outer->takeAt(last);
}

// Loads values as data, not as user edits, hence the signal blockers around the setters. Tags
// become one line: "a" and "b" show as "a, b".
void ProjectsInspectorOverview::present(const QString& name, const QStringList& tags,
                                        const QString& description, const QString& metadata, bool editable,
                                        bool formVisible) {
  // The blockers restore each editor's earlier state, also when something below throws.
  const QSignalBlocker nameBlocker(nameEdit);
  const QSignalBlocker tagsBlocker(tagsEdit);
  const QSignalBlocker descriptionBlocker(descriptionEdit);
  nameEdit->setText(name);
  tagsEdit->setText(tags.join(QStringLiteral(", ")));
  descriptionEdit->setPlainText(description);
  metadataLabel->setText(identifiersInReadingOrder(metadata, metadataLabel->layoutDirection()));
  nameEdit->setEnabled(editable);
  tagsEdit->setEnabled(editable);
  descriptionEdit->setEnabled(editable);
  formHost->setVisible(formVisible);
}

ProjectsInspectorRelations::ProjectsInspectorRelations(const QString& objectName, QWidget* parent)
    : QWidget(parent) {
  setObjectName(objectName);
  setMinimumWidth(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 12, 0, 4);
  relationList = new QListWidget(this);
  relationList->setObjectName(objectName + QStringLiteral("List"));
  layout->addWidget(relationList);
}

ProjectsInspectorRelations::~ProjectsInspectorRelations() = default;

// QStackedWidget normally asks for room for its largest page; this uses the current page alone, so
// a short page does not reserve the height of a tall one. An empty stack falls back to the base
// hint.
QSize ProjectsInspectorActionStack::sizeHint() const {
  const QWidget* page = currentWidget();
  return page ? page->sizeHint() : QStackedWidget::sizeHint();
}

QSize ProjectsInspectorActionStack::minimumSizeHint() const {
  const QWidget* page = currentWidget();
  return page ? page->minimumSizeHint() : QWidget::minimumSizeHint();
}

DatabaseInspectorRelations::DatabaseInspectorRelations(QWidget* parent)
    : ProjectsInspectorRelations(QStringLiteral("projectsDatabaseRelations"), parent) {
  createProjectButton = new QPushButton(this);
  createProjectButton->setObjectName(QStringLiteral("projectsDatabaseProjectsCreateProject"));
  layout()->addWidget(createProjectButton);
  layout()->setAlignment(createProjectButton, Qt::AlignLeft);
  velto::app::LiveUiText::bind(createProjectButton, [button = createProjectButton] {
    button->setText(QCoreApplication::translate("ProjectsWidget", "Create project"));
    button->setToolTip(QCoreApplication::translate("ProjectsWidget", "Create a project in this database"));
  });
}

void DatabaseInspectorRelations::populate(const QList<ProjectPreviewData>& projects,
                                          const QString& sourceId) {
  relationList->clear();
  for (const ProjectPreviewData& project : projects) {
    if (project.sourceKey == sourceId)
      relationRow(relationList, QStringLiteral("p:") + project.key)->setText(project.name);
  }
}

ProjectInspectorRelations::ProjectInspectorRelations(QWidget* parent)
    : ProjectsInspectorRelations(QStringLiteral("projectsProjectRelations"), parent) {
  createBranchButton = new QPushButton(this);
  createBranchButton->setObjectName(QStringLiteral("projectsInspectorCreateBranch"));
  layout()->addWidget(createBranchButton);
  layout()->setAlignment(createBranchButton, Qt::AlignLeft);
  refreshLanguage();
}

// Null leaves the list empty. The raw name and head go into roles because translateRow() reads
// them back, now and on each language refresh.
void ProjectInspectorRelations::populate(const ProjectPreviewData* project) {
  relationList->clear();
  if (!project)
    return;
  for (const ProjectPreviewBranch& branch : project->branches) {
    QListWidgetItem* row = relationRow(relationList, QStringLiteral("b:") + branch.key);
    row->setData(kRelationNameRole, branch.name);
    row->setData(kRelationHeadRole, branch.headRevisionId);
    translateRow(row);
  }
}

void ProjectInspectorRelations::refreshLanguage() {
  createBranchButton->setText(QCoreApplication::translate("ProjectsWidget", "Create branch"));
  createBranchButton->setToolTip(
      QCoreApplication::translate("ProjectsWidget", "Create a named unborn branch in this project"));
  for (int i = 0; i < relationList->count(); ++i)
    translateRow(relationList->item(i));
}

// Rebuilds the text from the roles alone: the name "dev" with an empty head becomes "dev  ·  No
// commits yet".
void ProjectInspectorRelations::translateRow(QListWidgetItem* row) {
  const QString name = row->data(kRelationNameRole).toString();
  const QString head = row->data(kRelationHeadRole).toString();
  if (!head.isEmpty())
    row->setText(QCoreApplication::translate("ProjectsWidget", "%1  ·  HEAD %2")
                     .arg(name, ZoftaIdentity::shortLabel(head)));
  else
    row->setText(QCoreApplication::translate("ProjectsWidget", "%1  ·  No commits yet").arg(name));
}

BranchInspectorRelations::BranchInspectorRelations(QWidget* parent)
    : ProjectsInspectorRelations(QStringLiteral("projectsBranchRelations"), parent) {}

// Lists the head revision and its ancestors found in this project. Rows follow the order of
// project->revisions, not of the walk: for revisions a, b, c, x with c the head, b its parent and
// a the parent of b, the rows are a, b, c.
void BranchInspectorRelations::populate(const ProjectPreviewData* project,
                                        const ProjectPreviewBranch* branch) {
  relationList->clear();
  if (!project || !branch)
    return;
  if (branch->headRevisionId.isEmpty()) {
    auto* row =
        new QListWidgetItem(QCoreApplication::translate("ProjectsWidget", "No commits yet"), relationList);
    // The row gets no key and cannot be selected; refreshLanguage() recognises it by the missing
    // key.
    row->setFlags(row->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    return;
  }
  // The map points into project->revisions instead of copying the parent lists, so it is valid
  // only while that list is unchanged, which holds within this function.
  QHash<QString, const QStringList*> parents;
  parents.reserve(project->revisions.size());
  for (const ProjectPreviewRevision& revision : project->revisions)
    parents.insert(revision.id, &revision.parents);
  // Depth first over an explicit stack with a visited set: shared ancestry is listed once and a
  // parent cycle in bad data ends.
  QSet<QString> visited;
  QStringList stack{branch->headRevisionId};
  while (!stack.isEmpty()) {
    const QString id = stack.takeLast();
    if (id.isEmpty() || visited.contains(id))
      continue;
    visited.insert(id);
    // An id that is not among the project's revisions gives null, so the walk stops there and no
    // row appears for it.
    if (const QStringList* links = parents.value(id))
      stack.append(*links);
  }
  // The rows go in as one insertion: a long history would otherwise pay a model insertion per
  // row.
  QStringList labels;
  QList<const ProjectPreviewRevision*> listed;
  for (const ProjectPreviewRevision& revision : project->revisions) {
    if (!visited.contains(revision.id))
      continue;
    labels.append(ZoftaIdentity::shortLabel(revision.id));
    listed.append(&revision);
  }
  // The list was cleared above, so inserting at 0 makes row numbers match the indexes used below.
  relationList->insertItems(0, labels);
  for (qsizetype i = 0; i < listed.size(); ++i) {
    QListWidgetItem* row = relationList->item(int(i));
    row->setData(kRelationKeyRole, QStringLiteral("r:") + listed[i]->id);
    // Only the head row gets this role, and its presence is what later earns the row the HEAD
    // suffix.
    if (listed[i]->id == branch->headRevisionId)
      row->setData(kRelationNameRole, labels[i]);
  }
  refreshLanguage();
}

// Three cases: no key is the placeholder, a stored name is the head, and other rows keep their
// short id, which needs no translation.
void BranchInspectorRelations::refreshLanguage() {
  for (int i = 0; i < relationList->count(); ++i) {
    QListWidgetItem* row = relationList->item(i);
    if (!row->data(kRelationKeyRole).isValid())
      row->setText(QCoreApplication::translate("ProjectsWidget", "No commits yet"));
    else if (row->data(kRelationNameRole).isValid())
      row->setText(QCoreApplication::translate("ProjectsWidget", "%1  ·  HEAD")
                       .arg(row->data(kRelationNameRole).toString()));
  }
}

RevisionInspectorRelations::RevisionInspectorRelations(QWidget* parent)
    : ProjectsInspectorRelations(QStringLiteral("projectsRevisionRelations"), parent) {}

// Parents come first, then the branches that have this revision as head. A null revision gives an
// empty list, a null project only the parents.
void RevisionInspectorRelations::populate(const ProjectPreviewData* project,
                                          const ProjectPreviewRevision* revision) {
  relationList->clear();
  if (!revision)
    return;
  for (const QString& parentId : revision->parents) {
    QListWidgetItem* row = relationRow(relationList, QStringLiteral("r:") + parentId);
    row->setData(kRelationNameRole, ZoftaIdentity::shortLabel(parentId));
  }
  if (project) {
    for (const ProjectPreviewBranch& branch : project->branches) {
      if (branch.headRevisionId != revision->id)
        continue;
      QListWidgetItem* row = relationRow(relationList, QStringLiteral("b:") + branch.key);
      row->setData(kRelationNameRole, branch.name);
    }
  }
  refreshLanguage();
}

void RevisionInspectorRelations::refreshLanguage() {
  for (int i = 0; i < relationList->count(); ++i) {
    QListWidgetItem* row = relationList->item(i);
    const QString name = row->data(kRelationNameRole).toString();
    // The key prefix tells the row kinds apart; a row without "r:" is a branch row here.
    if (row->data(kRelationKeyRole).toString().startsWith(QLatin1String("r:")))
      row->setText(QCoreApplication::translate("ProjectsWidget", "Parent · %1").arg(name));
    else
      row->setText(QCoreApplication::translate("ProjectsWidget", "%1 · HEAD").arg(name));
  }
}

}  // namespace velto::app
