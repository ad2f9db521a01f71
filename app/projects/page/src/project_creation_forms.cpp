/*
 * Builds the forms that collect the details of a new project or branch and show whether the input
 * is acceptable. A shared base lays out the name field, a summary and an error label; the two
 * derived forms hand their input to check functions and show the result through present(). The
 * branch form is loaded by begin(), which fills the source combo. Each combo row carries a
 * prefixed key, and branch rows also keep the raw name and head, so the visible text can be
 * rebuilt after a language change.
 */
#include "velto/app/projects/project_creation_forms.h"

#include "velto/app/live_ui_text.h"
#include "velto/app/projects_client/zofta_identity.h"
#include "wrapping_label.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace velto::app {

namespace {

QString formText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

void setFormRowLabel(QFormLayout* layout, QWidget* field, const char* source) {
  if (auto* label = qobject_cast<QLabel*>(layout->labelForField(field)))
    label->setText(formText(source));
}

}  // namespace

// The key's prefix picks the wording; the name and head matter only for branch keys. For
// "branch:7" with the name "main" and no head the result is "main · No commits yet".
QString creationSourceItemText(const QString& sourceKey, const QString& branchName,
                               const QString& headRevisionId) {
  if (sourceKey.startsWith(QLatin1String("branch:"))) {
    if (headRevisionId.isEmpty())
      return formText(QT_TRANSLATE_NOOP("ProjectsWidget", "%1 · No commits yet")).arg(branchName);
    // Both values go in with one arg() call, so a branch name that itself contains "%2" is not
    // expanded again.
    return formText(QT_TRANSLATE_NOOP("ProjectsWidget", "%1 · HEAD %2"))
        .arg(branchName, ZoftaIdentity::shortLabel(headRevisionId));
  }
  // The prefix has nine characters, so mid(9) turns "revision:ab12" into "ab12" before shortening.
  if (sourceKey.startsWith(QLatin1String("revision:")))
    return formText(QT_TRANSLATE_NOOP("ProjectsWidget", "Revision %1"))
        .arg(ZoftaIdentity::shortLabel(sourceKey.mid(9)));
  return formText(QT_TRANSLATE_NOOP("ProjectsWidget", "Initial empty revision"));
}

ProjectsInspectorCreationForm::ProjectsInspectorCreationForm(const QString& objectName, QWidget* parent)
    : QWidget(parent) {
  setObjectName(objectName);
  setMinimumWidth(0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 12, 0, 4);
  formLayout = new QFormLayout;
  formLayout->setRowWrapPolicy(QFormLayout::WrapAllRows);
  formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  nameEdit = new QLineEdit(this);
  auto* nameLabel = new QLabel(this);
  velto::app::LiveUiText::bind(
      nameLabel, [nameLabel] { nameLabel->setText(formText(QT_TRANSLATE_NOOP("ProjectsWidget", "Name"))); });
  formLayout->addRow(nameLabel, nameEdit);
  outer->addLayout(formLayout);
  summaryLabel = wrappingLabel(this);
  summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  outer->addWidget(summaryLabel);
  errorLabel = wrappingLabel(this);
  outer->addWidget(errorLabel);
  outer->addStretch(1);
}

ProjectsInspectorCreationForm::~ProjectsInspectorCreationForm() = default;

// Overwrites both labels on each call, so an empty error string removes the message of the
// previous check.
void ProjectsInspectorCreationForm::present(const CreationCheck& check) {
  summaryLabel->setText(check.summary);
  errorLabel->setText(check.error);
}

ProjectInspectorCreationForm::ProjectInspectorCreationForm(QWidget* parent)
    : ProjectsInspectorCreationForm(QStringLiteral("projectsProjectCreationForm"), parent) {
  nameEdit->setObjectName(QStringLiteral("projectsProjectCreationName"));
  summaryLabel->setObjectName(QStringLiteral("projectsProjectCreationSummary"));
  errorLabel->setObjectName(QStringLiteral("projectsProjectCreationError"));
}

void ProjectInspectorCreationForm::validate(const QList<ProjectPreviewData>& projects,
                                            const QString& sourceId) {
  present(checkProjectCreation(nameEdit->text(), projects, sourceId));
}

BranchInspectorCreationForm::BranchInspectorCreationForm(QWidget* parent)
    : ProjectsInspectorCreationForm(QStringLiteral("projectsBranchCreationForm"), parent) {
  nameEdit->setObjectName(QStringLiteral("projectsBranchCreationName"));
  summaryLabel->setObjectName(QStringLiteral("projectsBranchCreationSummary"));
  errorLabel->setObjectName(QStringLiteral("projectsBranchCreationError"));
  sourceCombo = new QComboBox(this);
  sourceCombo->setObjectName(QStringLiteral("projectsCreationSource"));
  sourceCombo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  sourceCombo->setMinimumWidth(0);
  // The row labels start blank and serve as slots that retranslate() finds through the field
  // beside them.
  formLayout->addRow(new QLabel(this), sourceCombo);
  tagsEdit = new QLineEdit(this);
  tagsEdit->setObjectName(QStringLiteral("projectsBranchCreationTags"));
  formLayout->addRow(new QLabel(this), tagsEdit);
  descriptionEdit = new QTextEdit(this);
  descriptionEdit->setObjectName(QStringLiteral("projectsBranchCreationDescription"));
  descriptionEdit->setMinimumHeight(85);
  descriptionEdit->setMaximumHeight(160);
  formLayout->addRow(new QLabel(this), descriptionEdit);
  implicitSource = false;
  // Registered last because retranslate() dereferences the combo, the tags field and the
  // description field.
  velto::app::LiveUiText::bind(this, [this] { retranslate(); });
}

BranchInspectorCreationForm::~BranchInspectorCreationForm() = default;

void BranchInspectorCreationForm::retranslate() {
  setFormRowLabel(formLayout, sourceCombo, QT_TRANSLATE_NOOP("ProjectsWidget", "Start from"));
  setFormRowLabel(formLayout, tagsEdit, QT_TRANSLATE_NOOP("ProjectsWidget", "Tags"));
  setFormRowLabel(formLayout, descriptionEdit, QT_TRANSLATE_NOOP("ProjectsWidget", "Description"));
  tagsEdit->setPlaceholderText(formText(QT_TRANSLATE_NOOP("ProjectsWidget", "hydraulics, testing")));
  // Changing the current item's text can make the combo emit a change signal, so signals stay
  // blocked until the function returns and relabelling is not taken for a new choice.
  const QSignalBlocker blocker(sourceCombo);
  // Keys and roles stay untouched, which keeps the selection. Revision rows have no name or head
  // role and yield empty strings, which their wording ignores.
  for (int i = 0; i < sourceCombo->count(); ++i) {
    sourceCombo->setItemText(i, creationSourceItemText(sourceCombo->itemData(i, Qt::UserRole).toString(),
                                                       sourceCombo->itemData(i, BranchNameRole).toString(),
                                                       sourceCombo->itemData(i, BranchHeadRole).toString()));
  }
}

// Resets the form for a project and chooses the starting source. Signals are not blocked here, so
// connected slots can run while the combo is still being filled.
void BranchInspectorCreationForm::begin(const ProjectPreviewData& project, const QString& sourceKey) {
  nameEdit->clear();
  summaryLabel->clear();
  errorLabel->clear();
  tagsEdit->clear();
  descriptionEdit->clear();
  // An empty key means the caller named no source: the row is hidden, yet the combo is still
  // filled and selected so that currentSourceKey() has an answer.
  implicitSource = sourceKey.isEmpty();
  formLayout->setRowVisible(sourceCombo, !implicitSource);
  sourceCombo->clear();
  // A combo's default model is a QStandardItemModel, which allows single rows to be disabled; with
  // another model the cast gives null and the rows stay enabled.
  auto* items = qobject_cast<QStandardItemModel*>(sourceCombo->model());
  for (const ProjectPreviewBranch& branch : project.branches) {
    const QString key = QStringLiteral("branch:") + branch.key;
    sourceCombo->addItem(creationSourceItemText(key, branch.name, branch.headRevisionId), key);
    const int index = sourceCombo->count() - 1;
    sourceCombo->setItemData(index, branch.name, BranchNameRole);
    sourceCombo->setItemData(index, branch.headRevisionId, BranchHeadRole);
    // A database branch without commits has nothing to fork from.
    if (project.fromDatabase && branch.headRevisionId.isEmpty() && items)
      items->item(index)->setEnabled(false);
  }
  for (const ProjectPreviewRevision& revision : project.revisions) {
    const QString key = QStringLiteral("revision:") + revision.id;
    sourceCombo->addItem(creationSourceItemText(key, {}, {}), key);
  }
  // A given key is kept as it is. Without one, the branch named exactly "main" wins, else the
  // first: branches dev (key 1) and main (key 2) give "branch:2".
  QString effective = sourceKey;
  if (effective.isEmpty() && !project.branches.isEmpty()) {
    const auto main =
        std::find_if(project.branches.cbegin(), project.branches.cend(),
                     [](const ProjectPreviewBranch& b) { return b.name == QLatin1String("main"); });
    effective = QStringLiteral("branch:") +
                (main != project.branches.cend() ? main->key : project.branches.first().key);
  }
  if (sourceCombo->count() == 0) {
    const QString empty = QStringLiteral("empty");
    sourceCombo->addItem(creationSourceItemText(empty, {}, {}), empty);
    if (effective.isEmpty())
      effective = empty;
  }
  // No match returns -1 and leaves the combo's current row alone. This happens for an unknown key,
  // and for a project with revisions but no branches when no key was given.
  const int chosen =
      sourceCombo->findData(effective, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (chosen >= 0)
    sourceCombo->setCurrentIndex(chosen);
}

QString BranchInspectorCreationForm::currentSourceKey() const {
  return sourceCombo->currentData(Qt::UserRole).toString();
}

void BranchInspectorCreationForm::validate(const ProjectPreviewData* project, const QString& projectKey,
                                           RevisionBranchResolver resolver) {
  BranchCreationInput input;
  input.name = nameEdit->text();
  // The flag travels with the key because the key alone cannot tell a default picked by begin()
  // from a source the caller named.
  input.implicitSource = implicitSource;
  input.sourceKey = currentSourceKey();
  input.tagsText = tagsEdit->text();
  input.description = descriptionEdit->toPlainText();
  present(checkBranchCreation(input, project, projectKey, resolver));
}

}  // namespace velto::app
