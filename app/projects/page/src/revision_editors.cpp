/*
 * Provides two input widgets: a form for a branch's name, tags and description with a delete
 * button, and a plain text editor whose height fits two lines. The form lays itself out once in
 * its constructor and leaves its texts to retranslate, which runs at the end of construction and
 * again on a language change. The editor likewise computes its height at construction and again
 * when its font or style changes. Both react in changeEvent, after the base class has handled the
 * event.
 */
#include "velto/app/projects/revision_editors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace velto::app {

RevisionInspectorBranch::RevisionInspectorBranch(QLineEdit* nameField, QWidget* parent)
    : QWidget(parent), nameEdit(nameField) {
  setObjectName(QStringLiteral("projectsRevisionBranchTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 12, 0, 4);
  formLayout = new QFormLayout;
  formLayout->setRowWrapPolicy(QFormLayout::WrapAllRows);
  formLayout->setLabelAlignment(Qt::AlignLeft);
  formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // The caller creates the name field, which must not be null; the form takes it over as a child.
  // setParent hides a widget, so show has to follow.
  nameEdit->setParent(this);
  nameEdit->show();
  formLayout->addRow(new QLabel(this), nameEdit);
  tagsEdit = new QLineEdit(this);
  tagsEdit->setObjectName(QStringLiteral("projectsRevisionBranchTags"));
  formLayout->addRow(new QLabel(this), tagsEdit);
  descriptionEdit = new QTextEdit(this);
  descriptionEdit->setObjectName(QStringLiteral("projectsRevisionBranchDescription"));
  descriptionEdit->setMinimumHeight(90);
  descriptionEdit->setMaximumHeight(170);
  formLayout->addRow(new QLabel(this), descriptionEdit);
  outer->addLayout(formLayout);
  deleteButton = new QPushButton(this);
  deleteButton->setObjectName(QStringLiteral("projectsRevisionBranchDelete"));
  outer->addWidget(deleteButton);
  outer->addStretch(1);
  retranslate();
}

RevisionInspectorBranch::~RevisionInspectorBranch() = default;

void RevisionInspectorBranch::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange)
    retranslate();
}

void RevisionInspectorBranch::retranslate() {
  // The row labels have no text or member of their own. Each is found again through the field it
  // belongs to, and a field without a QLabel is skipped.
  const auto label = [this](QWidget* field, const QString& text) {
    if (auto* row = qobject_cast<QLabel*>(formLayout->labelForField(field)))
      row->setText(text);
  };
  label(nameEdit, QCoreApplication::translate("ProjectsWidget", "Branch name"));
  label(tagsEdit, QCoreApplication::translate("ProjectsWidget", "Tags"));
  label(descriptionEdit, QCoreApplication::translate("ProjectsWidget", "Description"));
  tagsEdit->setPlaceholderText(
      QCoreApplication::translate("ProjectsWidget", "hydraulics, approved, scenario"));
  deleteButton->setText(QCoreApplication::translate("ProjectsWidget", "Delete entire branch…"));
}

TwoLineCommitEditor::TwoLineCommitEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setTabChangesFocus(true);
  // Two lines is the visible height and no limit on the text: anything longer scrolls.
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFixedHeight(twoLineHeight());
}

TwoLineCommitEditor::~TwoLineCommitEditor() = default;

int TwoLineCommitEditor::twoLineHeight() const {
  const QMargins margins = contentsMargins();
  // Rounded up so that a fractional margin does not clip the second line. With line spacing 16,
  // document margin 4, frame width 1 and no contents margins, the height is 2 * (16 + 4 + 1) = 42
  // pixels.
  const int documentMargin = static_cast<int>(std::ceil(document()->documentMargin()));
  return margins.top() + margins.bottom() + 2 * (fontMetrics().lineSpacing() + documentMargin + frameWidth());
}

void TwoLineCommitEditor::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ApplicationFontChange:
      setFixedHeight(twoLineHeight());
      break;
    default:
      break;
  }
}

}  // namespace velto::app
