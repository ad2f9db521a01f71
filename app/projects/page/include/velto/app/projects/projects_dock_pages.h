#pragma once

// The inspector's command panel and overview block of each kind of object: database, project,
// branch and HEAD or revision. The buttons only exist here; the Projects page connects them to
// its commands and decides their visibility.

#include "velto/app/projects/projects_dock_blocks.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velto::app {

class TwoLineCommitEditor;

// The new database's Cancel and Create pair (left of the row's stretch).
class DatabaseInspector : public ProjectsInspectorPanel {
public:
  explicit DatabaseInspector(QWidget* parent = nullptr);

  QPushButton* saveProfileButton = nullptr;
  QPushButton* discardProfileButton = nullptr;
};

// A project's deletion; the page sets its texts again on a language change.
class ProjectInspector : public ProjectsInspectorPanel {
public:
  explicit ProjectInspector(QWidget* parent = nullptr);

  QPushButton* deleteProjectButton = nullptr;
};

class BranchInspector : public ProjectsInspectorPanel {
public:
  explicit BranchInspector(QWidget* parent = nullptr);

  QPushButton* createBranchButton = nullptr;
  QPushButton* deleteBranchButton = nullptr;

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
};

// The HEAD or revision panel: its two commands move into the revision overview's action row
// (`placeRevisionActions`), leaving the hidden Create and Cancel pair and the identity footer.
class RevisionInspector : public ProjectsInspectorPanel {
public:
  explicit RevisionInspector(QWidget* parent = nullptr);

  QPushButton* createBranchButton = nullptr;
  QPushButton* commitButton = nullptr;
  QLabel* identityFooter = nullptr;
};

class DatabaseInspectorOverview : public ProjectsInspectorOverview {
public:
  explicit DatabaseInspectorOverview(QWidget* parent = nullptr);

  QLabel* personalBanner = nullptr;
  QPushButton* createProjectButton = nullptr;
};

class ProjectInspectorOverview : public ProjectsInspectorOverview {
public:
  explicit ProjectInspectorOverview(QWidget* parent = nullptr);
  void refreshLanguage();

  QPushButton* createBranchButton = nullptr;
  QPushButton* importButton = nullptr;

protected:
  void changeEvent(QEvent* event) override;
};

class BranchInspectorOverview : public ProjectsInspectorOverview {
public:
  explicit BranchInspectorOverview(QWidget* parent = nullptr);

protected:
  void changeEvent(QEvent* event) override;
};

// The "HEAD" / "Revision" tab: branch line, tags, commit message and description, the command
// row, the commit explanation and the status line. Its name field leaves the form at
// construction; the branch editor shows it.
class RevisionInspectorOverview : public ProjectsInspectorOverview {
public:
  explicit RevisionInspectorOverview(QWidget* parent = nullptr);
  void refreshLanguage();

  QLabel* branchLabel = nullptr;
  TwoLineCommitEditor* commitMessageEdit = nullptr;
  QLabel* statusLabel = nullptr;
  QLabel* explanationTitle = nullptr;
  QLabel* explanationText = nullptr;
  QHBoxLayout* actionRow = nullptr;

protected:
  void changeEvent(QEvent* event) override;
};

// Moves the revision panel's "Create branch" and "Commit" into the overview's action row, in
// that order, ahead of its stretch.
void placeRevisionActions(RevisionInspector* panel, RevisionInspectorOverview* overview);

}  // namespace velto::app
