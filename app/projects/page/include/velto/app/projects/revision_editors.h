#pragma once

// The revision inspector's editors: the branch metadata editor of its "Branch" tab and the
// commit message field, exactly two text lines high whatever the font.

#include <QPlainTextEdit>
#include <QWidget>

class QFormLayout;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace velto::app {

// The inspected branch's name, tags and description and the deletion of the whole branch. The
// name field is the one handed in (the revision overview's), reparented here, so that the two
// tabs share one name field.
class RevisionInspectorBranch : public QWidget {
public:
  RevisionInspectorBranch(QLineEdit* nameEdit, QWidget* parent = nullptr);
  ~RevisionInspectorBranch() override;

  QPushButton* deleteButton = nullptr;
  QLineEdit* nameEdit = nullptr;
  QLineEdit* tagsEdit = nullptr;
  QTextEdit* descriptionEdit = nullptr;
  QFormLayout* formLayout = nullptr;

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
};

// A plain text field two lines high: the height follows font and style changes, never the
// content (a third line scrolls).
class TwoLineCommitEditor : public QPlainTextEdit {
public:
  explicit TwoLineCommitEditor(QWidget* parent = nullptr);
  ~TwoLineCommitEditor() override;

  // The height that shows two lines of the current font.
  int twoLineHeight() const;

protected:
  void changeEvent(QEvent* event) override;
};

}  // namespace velto::app
