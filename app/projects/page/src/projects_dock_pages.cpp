/*
 * Assembles the concrete inspector panels and overview pages for databases, projects, branches and
 * revisions on top of the shared building blocks. Panels add their command buttons to the
 * inherited row, while most overviews insert widgets into the inherited layout, some after taking
 * its trailing stretch out. Captions are set during construction, and several classes set them
 * again when the language changes. placeRevisionActions() ties the revision panel to its overview
 * by moving two of the panel's buttons into it.
 */
#include "velto/app/projects/projects_dock_pages.h"

#include "velto/app/live_ui_text.h"
#include "velto/app/projects/revision_editors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velto::app {

namespace {

QLabel* boldInspectorLabel(QWidget* parent, const char* objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(objectName));
  QFont font = label->font();
  font.setWeight(QFont::Bold);
  label->setFont(font);
  return label;
}

}  // namespace

DatabaseInspector::DatabaseInspector(QWidget* parent) : ProjectsInspectorPanel(parent) {
  setObjectName(QStringLiteral("projectsDatabaseInspector"));
  discardProfileButton = new QPushButton(this);
  discardProfileButton->setObjectName(QStringLiteral("projectSourceCancelButton"));
  discardProfileButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  discardProfileButton->setMinimumWidth(0);
  // Same position rule as addButton(), written out: [Create, stretch, Cancel] becomes [Create,
  // discard, stretch, Cancel], and the save button then goes in just before the stretch.
  buttonRow->insertWidget(buttonRow->count() - 2, discardProfileButton);
  saveProfileButton = addButton(QString(), QStringLiteral("projectSourceCreateButton"), QString());
  // The captions equal those of the inherited cancelButton and createButton, so object names and
  // tool tips are what tells the two pairs apart.
  velto::app::LiveUiText::bind(this, [this] {
    discardProfileButton->setText(QCoreApplication::translate("ProjectsWidget", "Cancel"));
    discardProfileButton->setToolTip(
        QCoreApplication::translate("ProjectsWidget", "Discard this unsaved database"));
    saveProfileButton->setText(QCoreApplication::translate("ProjectsWidget", "Create"));
    saveProfileButton->setToolTip(
        QCoreApplication::translate("ProjectsWidget", "Save the new database profile"));
  });
}

ProjectInspector::ProjectInspector(QWidget* parent) : ProjectsInspectorPanel(parent) {
  setObjectName(QStringLiteral("projectsProjectInspector"));
  // Lands between the inherited Create button and the stretch: [Create, delete, stretch, Cancel].
  deleteProjectButton =
      addButton(QCoreApplication::translate("ProjectsWidget", "Delete project…"),
                QStringLiteral("projectInspectorDeleteButton"),
                QCoreApplication::translate("ProjectsWidget", "Remove this preview project"));
}

BranchInspector::BranchInspector(QWidget* parent) : ProjectsInspectorPanel(parent) {
  setObjectName(QStringLiteral("projectsBranchInspector"));
  createBranchButton = addButton(QString(), QStringLiteral("projectsInspectorCreateBranch"), QString());
  deleteBranchButton = addButton(QString(), QStringLiteral("projectInspectorDeleteButton"), QString());
  // Comes after both buttons are made, since retranslate() dereferences them.
  retranslate();
}

// The base class handles the event first; Qt sends LanguageChange when a translator is installed
// or removed, and other events leave the captions alone.
void BranchInspector::changeEvent(QEvent* event) {
  ProjectsInspectorPanel::changeEvent(event);
  if (event->type() == QEvent::LanguageChange)
    retranslate();
}

void BranchInspector::retranslate() {
  createBranchButton->setText(QCoreApplication::translate("ProjectsWidget", "Create branch"));
  createBranchButton->setToolTip(QCoreApplication::translate(
      "ProjectsWidget", "Create a named branch from an explicitly chosen revision"));
  deleteBranchButton->setText(QCoreApplication::translate("ProjectsWidget", "Delete branch…"));
  deleteBranchButton->setToolTip(QCoreApplication::translate(
      "ProjectsWidget", "Delete the selected branch and its unshared branch history"));
}

RevisionInspector::RevisionInspector(QWidget* parent) : ProjectsInspectorPanel(parent) {
  setObjectName(QStringLiteral("projectsRevisionInspector"));
  createBranchButton =
      addButton(QCoreApplication::translate("ProjectsWidget", "Create branch"),
                QStringLiteral("projectsInspectorCreateBranch"),
                QCoreApplication::translate("ProjectsWidget",
                                            "Create a named branch from this selected revision or HEAD"));
  // The tool tip explains why the command is unavailable, so it shows on a disabled button too.
  createBranchButton->setAttribute(Qt::WA_AlwaysShowToolTips);
  // Row order after this is [Create, create branch, commit, stretch, Cancel];
  // placeRevisionActions() can later lift the two added buttons out.
  commitButton = addButton(
      QCoreApplication::translate("ProjectsWidget", "Commit"), QStringLiteral("projectsHeadInspectorCommit"),
      QCoreApplication::translate("ProjectsWidget",
                                  "Commit the saved private working copy with the entered message"));
  identityFooter = new QLabel(this);
  identityFooter->setObjectName(QStringLiteral("projectsRevisionIdentityFooter"));
  identityFooter->setTextInteractionFlags(Qt::TextSelectableByMouse);
  identityFooter->setWordWrap(true);
  identityFooter->setMinimumWidth(0);
  identityFooter->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  panelLayout->addWidget(identityFooter);
}

// The base layout [form, metadata, note, stretch] ends as [banner, form, button, stretch,
// metadata, note], which keeps the metadata and the note at the bottom.
DatabaseInspectorOverview::DatabaseInspectorOverview(QWidget* parent)
    : ProjectsInspectorOverview(QStringLiteral("Database"), parent) {
  removeTrailingStretch();
  QVBoxLayout* outer = outerLayout();
  personalBanner = boldInspectorLabel(this, "projectsPersonalDatabaseBanner");
  personalBanner->hide();
  outer->insertWidget(0, personalBanner);
  createProjectButton = new QPushButton(this);
  createProjectButton->setObjectName(QStringLiteral("projectsInspectorCreateProject"));
  // Positions are looked up by widget, not by number, because the banner has already shifted the
  // indexes. The stretch goes in second and so ends up between the button and the metadata.
  outer->insertWidget(outer->indexOf(metadataLabel), createProjectButton, 0, Qt::AlignLeft);
  outer->insertStretch(outer->indexOf(metadataLabel), 1);
  velto::app::LiveUiText::bind(this, [this] {
    setRowLabel(nameEdit, QCoreApplication::translate("ProjectsWidget", "Name / title"));
    setRowLabel(tagsEdit, QCoreApplication::translate("ProjectsWidget", "Tags"));
    setRowLabel(descriptionEdit, QCoreApplication::translate("ProjectsWidget", "Description"));
    tagsEdit->setPlaceholderText(
        QCoreApplication::translate("ProjectsWidget", "hydraulics, approved, scenario"));
    personalBanner->setText(QCoreApplication::translate("ProjectsWidget", "♛ Personal working database"));
    createProjectButton->setText(QCoreApplication::translate("ProjectsWidget", "Create project"));
    createProjectButton->setToolTip(
        QCoreApplication::translate("ProjectsWidget", "Create a project in this database"));
  });
}

// Rebuilds the base order into [form, create branch, note, stretch, import, metadata]. The branch
// button follows the form directly, and the import button sits at the bottom above the metadata.
ProjectInspectorOverview::ProjectInspectorOverview(QWidget* parent)
    : ProjectsInspectorOverview(QStringLiteral("Project"), parent) {
  QVBoxLayout* outer = outerLayout();
  // removeWidget() takes a widget out of the layout but leaves it alive with the same parent, so
  // both labels can be added again below.
  outer->removeWidget(metadataLabel);
  outer->removeWidget(previewNote);
  removeTrailingStretch();
  createBranchButton = new QPushButton(this);
  createBranchButton->setObjectName(QStringLiteral("projectsInspectorOverviewCreateBranch"));
  outer->addWidget(createBranchButton, 0, Qt::AlignLeft);
  outer->addWidget(previewNote);
  outer->addStretch(1);
  importButton = new QPushButton(this);
  importButton->setObjectName(QStringLiteral("projectsInspectorImport"));
  outer->addWidget(importButton, 0, Qt::AlignLeft);
  outer->addWidget(metadataLabel);
  refreshLanguage();
}

void ProjectInspectorOverview::refreshLanguage() {
  setRowLabel(nameEdit, QCoreApplication::translate("ProjectsWidget", "Name"));
  setRowLabel(tagsEdit, QCoreApplication::translate("ProjectsWidget", "Tags"));
  setRowLabel(descriptionEdit, QCoreApplication::translate("ProjectsWidget", "Description"));
  tagsEdit->setPlaceholderText(
      QCoreApplication::translate("ProjectsWidget", "hydraulics, approved, scenario"));
  createBranchButton->setText(QCoreApplication::translate("ProjectsWidget", "Create branch"));
  createBranchButton->setToolTip(
      QCoreApplication::translate("ProjectsWidget", "Create a named unborn branch in this project"));
  importButton->setText(QCoreApplication::translate("ProjectsWidget", "Import network…"));
  importButton->setToolTip(
      QCoreApplication::translate("ProjectsWidget",
                                  "Import a network file into the editor's in-memory network; nothing is "
                                  "saved into this project (to fill a HEAD, select it and use its Import)"));
}

void ProjectInspectorOverview::changeEvent(QEvent* event) {
  ProjectsInspectorOverview::changeEvent(event);
  if (event->type() == QEvent::LanguageChange)
    refreshLanguage();
}

// Adds no widgets, so the captions from the base constructor are enough at first and changeEvent()
// only has to renew them.
BranchInspectorOverview::BranchInspectorOverview(QWidget* parent)
    : ProjectsInspectorOverview(QStringLiteral("Branch"), parent) {}

void BranchInspectorOverview::changeEvent(QEvent* event) {
  ProjectsInspectorOverview::changeEvent(event);
  if (event->type() != QEvent::LanguageChange)
    return;
  // The wording has to match what the base constructor chooses for the kind "Branch", or the
  // caption would change with the first language switch.
  setRowLabel(nameEdit, QCoreApplication::translate("ProjectsWidget", "Name / title"));
  setRowLabel(tagsEdit, QCoreApplication::translate("ProjectsWidget", "Tags"));
  setRowLabel(descriptionEdit, QCoreApplication::translate("ProjectsWidget", "Description"));
  tagsEdit->setPlaceholderText(
      QCoreApplication::translate("ProjectsWidget", "hydraulics, approved, scenario"));
}

// Turns the form rows [name, tags, description] into [branch, tags, commit message, description]
// and the outer layout into [form, metadata, actions, title, explanation, status, note, stretch].
RevisionInspectorOverview::RevisionInspectorOverview(QWidget* parent)
    : ProjectsInspectorOverview(QStringLiteral("Revision"), parent) {
  QFormLayout* rows = form();
  // The name field leaves the form: the branch editor of the "Branch" tab shows it.
  const QFormLayout::TakeRowResult nameRow = rows->takeRow(0);
  // takeRow() hands over the layout items without deleting anything. The caption is deleted before
  // its item, since the item is the way to reach it.
  if (nameRow.labelItem) {
    delete nameRow.labelItem->widget();
    delete nameRow.labelItem;
  }
  // Deleting the item does not delete nameEdit, which must survive because the base present()
  // still writes to it.
  delete nameRow.fieldItem;
  // Without a layout row the editor is still a child of formHost and would be drawn there
  // unmanaged.
  nameEdit->hide();
  branchLabel = new QLabel(formHost);
  branchLabel->setObjectName(QStringLiteral("projectsRevisionBranchLabel"));
  branchLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  rows->insertRow(0, new QLabel(formHost), branchLabel);
  commitMessageEdit = new TwoLineCommitEditor(formHost);
  commitMessageEdit->setObjectName(QStringLiteral("projectsRevisionCommitMessage"));
  // Index 2 counts after the branch row went in: [branch, tags, description] gets the message
  // before the description.
  rows->insertRow(2, new QLabel(formHost), commitMessageEdit);

  QVBoxLayout* outer = outerLayout();
  statusLabel = new QLabel(this);
  statusLabel->setObjectName(QStringLiteral("projectsRevisionStatus"));
  statusLabel->setWordWrap(true);
  // The status label becomes the anchor: the items inserted before it below come out in the order
  // they are added.
  outer->insertWidget(outer->indexOf(previewNote), statusLabel);
  actionRow = new QHBoxLayout;
  actionRow->setSpacing(5);
  // Stays last, because placeRevisionActions() inserts its buttons at 0 and 1, ahead of this
  // stretch, which pushes them to the leading side.
  actionRow->addStretch(1);
  outer->insertLayout(outer->indexOf(statusLabel), actionRow);
  explanationTitle = boldInspectorLabel(this, "projectsHeadCommitExplanationTitle");
  outer->insertWidget(outer->indexOf(statusLabel), explanationTitle);
  explanationText = new QLabel(this);
  explanationText->setObjectName(QStringLiteral("projectsHeadCommitExplanation"));
  explanationText->setWordWrap(true);
  explanationText->setMinimumWidth(0);
  QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
  wrapping.setHeightForWidth(true);
  explanationText->setSizePolicy(wrapping);
  outer->insertWidget(outer->indexOf(statusLabel), explanationText);
  explanationTitle->hide();
  explanationText->hide();
  // The base present() still sets this label's text and does not show it again.
  metadataLabel->hide();
  refreshLanguage();
}

// Looks rows up by their field, so it has to run after both inserted rows exist. The name field is
// absent because its row was taken out.
void RevisionInspectorOverview::refreshLanguage() {
  setRowLabel(branchLabel, QCoreApplication::translate("ProjectsWidget", "Branch"));
  setRowLabel(commitMessageEdit, QCoreApplication::translate("ProjectsWidget", "Commit message"));
  setRowLabel(tagsEdit, QCoreApplication::translate("ProjectsWidget", "Tags"));
  setRowLabel(descriptionEdit, QCoreApplication::translate("ProjectsWidget", "Description"));
  tagsEdit->setPlaceholderText(
      QCoreApplication::translate("ProjectsWidget", "hydraulics, approved, scenario"));
  explanationTitle->setText(QCoreApplication::translate("ProjectsWidget", "Why commit a revision?"));
  explanationText->setText(QCoreApplication::translate(
      "ProjectsWidget",
      "Committing creates an immutable snapshot of your hydraulic network, preserving its exact state at "
      "that "
      "point in time.\n\nThis allows you to:\n• Return to an earlier version of your network.\n• Compare "
      "changes "
      "between revisions.\n• Create new branches to explore alternatives without modifying the "
      "original.\n\nEach "
      "commit requires a short message describing your changes.\n\nYou can continue editing afterward. Your "
      "HEAD "
      "remains writable, and changes are automatically saved to your private working copy."));
}

void RevisionInspectorOverview::changeEvent(QEvent* event) {
  ProjectsInspectorOverview::changeEvent(event);
  if (event->type() == QEvent::LanguageChange)
    refreshLanguage();
}

// Moves the two buttons from the panel's row into the overview's, leaving [Create, stretch,
// Cancel] behind. The panel keeps its pointers, but the overview becomes the parent that deletes
// the buttons, so those pointers are valid only as long as the overview lives.
void placeRevisionActions(RevisionInspector* panel, RevisionInspectorOverview* overview) {
  QPushButton* moved[] = {panel->createBranchButton, panel->commitButton};
  for (int position = 0; position < 2; ++position) {
    panel->buttonRow->removeWidget(moved[position]);
    moved[position]->setParent(overview);
    overview->actionRow->insertWidget(position, moved[position]);
  }
}

}  // namespace velto::app
